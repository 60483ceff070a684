#pragma once

#include <QWidget>

#include <functional>

namespace vandrel {

// For bench/bench_startup: prints to stdout the steady clock, in nanoseconds since its epoch, once the
// window's first frame is out ("first frame <ns>") and once the first frame for which `drawn`
// holds is out ("fully drawn <ns>"). A frame counts as out once the loop has moved on from
// the expose or update request, of the native window or of the widget, that painted it.
void probeStartup(QWidget& window, std::function<bool()> drawn);

// Whether the router under the window shows its first screen.
bool showsFirstScreen(const QWidget& window);

} // namespace vandrel
