/*
 * Provides a desktop share sheet and a share service that passes text to whichever sheet
 * shareSheetProvider yields.
 */
#pragma once

#include "platform/provider.h"
#include "platform/share_sheet.h"

namespace vandrel {

inline const Provider<ShareSheet> shareSheetProvider{
    [](Reader) -> std::unique_ptr<ShareSheet> { return std::make_unique<DesktopShareSheet>(); }};

// Hands a text to the operating system's share sheet.
class ShareService {
public:
    explicit ShareService(Reader read) : read_(read) {}
    // The sheet is read at call time rather than held, so the service keeps only its Reader.
    QCoro::Task<> share(QString text) { return read_(shareSheetProvider).shareText(text); }

private:
    Reader read_;
};

inline const Provider<ShareService> shareProvider{[](Reader read) { return std::make_unique<ShareService>(read); }};

} // namespace vandrel
