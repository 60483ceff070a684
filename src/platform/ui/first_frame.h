#pragma once

// Start-up shows its window before it builds what goes in it: an empty window paints in a few
// milliseconds, the screens take many more.

#include "platform/clock.h"

#include <QCoroTask>

#include <chrono>

class QWidget;

namespace vandrel {

// How long start-up waits for a shown window's first frame: a window that is not exposed by
// then (started minimised, say) holds nothing back for longer.
inline constexpr std::chrono::milliseconds kFirstFrameWait{250};

// Completes once the shown window has put out its first frame, on a turn of the loop after the
// expose that painted it, so that whatever that expose queued goes first. At once when the
// window is already exposed, and after kFirstFrameWait on clock at the latest.
QCoro::Task<> firstFrameOut(QWidget& window, Clock& clock);

} // namespace vandrel
