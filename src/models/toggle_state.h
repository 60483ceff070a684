#pragma once

namespace vandrel {

// A three-state switch, and the biometrics setting.
enum class ToggleState { on, off, inActive };

} // namespace vandrel
