#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QUrl;

namespace quirevo {

// How the sheet reaches the system; tests record instead.
struct ShareSheetActions {
    std::function<bool(const QUrl&)> openUrl;
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;

    // The system's default application, file manager and mail program.
    static ShareSheetActions system();
};

// The desktop's share sheet for one file: open it, show its folder, copy its path or attach it
// to a new e-mail. Every button closes the sheet.
class ShareSheetDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareSheetDialog)

public:
    ShareSheetDialog(const QString& path, const QString& title, const QString& subject, ShareSheetActions actions,
                     QWidget* parent);
    ~ShareSheetDialog() override;

private:
    void addAction(const QString& objectName, const QString& label, std::function<void()> action);

    QString m_path;
    QString m_subject;
    ShareSheetActions m_actions;
};

} // namespace quirevo
