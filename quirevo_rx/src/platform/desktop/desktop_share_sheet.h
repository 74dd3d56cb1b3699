#pragma once

#include <QPointer>

#include "platform/desktop/share_sheet_dialog.h"
#include "platform/share_sheet.h"

namespace quirevo {

// The share sheet of a desktop: a small dialog over the window offering what a desktop can do
// with a file (see ShareSheetDialog). Only the first file is offered.
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(QWidget& window, ShareSheetActions actions = ShareSheetActions::system());

    bool share(const ShareRequest& request) override;

private:
    QPointer<QWidget> m_window;
    ShareSheetActions m_actions;
};

} // namespace quirevo
