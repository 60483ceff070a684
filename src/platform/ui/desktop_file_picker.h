#pragma once

#include "platform/file_picker.h"

#include <QPointer>
#include <QWidget>

namespace vandrel {

// The desktop's file chooser: a window-modal file dialog over the active window, several
// existing files of any type. The shell registers it as filePickerPackageProvider.
class DesktopFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedPaths>> pickFiles() override;
};

} // namespace vandrel
