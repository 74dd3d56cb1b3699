#include "desktop_share_sheet.h"

#include <QFileInfo>

namespace quirevo {

DesktopShareSheet::DesktopShareSheet(QWidget& window, ShareSheetActions actions)
    : m_window(&window)
    , m_actions(std::move(actions)) {}

bool DesktopShareSheet::share(const ShareRequest& request) {
    if (request.paths.isEmpty() || !m_window) {
        return false;
    }
    const QString& path = request.paths.first();
    const QString title = request.text.isEmpty() ? QFileInfo(path).fileName() : request.text;
    std::function<void()> notTaken;
    if (request.notTaken) {
        notTaken = [notTaken = request.notTaken, path] { notTaken(path); };
    }
    auto* dialog = new ShareSheetDialog(path, title, request.subject, m_actions, std::move(notTaken), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (request.finished) {
        // Every button of the sheet gives the file away; only closing it does not.
        QObject::connect(dialog, &QDialog::finished, [finished = request.finished](int result) {
            finished(result == QDialog::Accepted ? ShareOutcome::HandedOn : ShareOutcome::Dismissed);
        });
    }
    dialog->open();
    return true;
}

} // namespace quirevo
