#pragma once

#include "platform/share_sheet.h"

namespace quirevo {

// Desktops have no share sheet: the folder holding the file is opened in the file manager.
class DesktopShareSheet final : public ShareSheet {
public:
    bool shareFiles(const QStringList& paths, const QString& text) override;
};

} // namespace quirevo
