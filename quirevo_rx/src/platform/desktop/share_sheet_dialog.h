#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QUrl;

namespace quirevo {

// How the sheet reaches the system; tests record instead. Each tells `failed` when no program
// took what it was given, which may be long after it returned.
struct ShareSheetActions {
    using Failed = std::function<void()>;
    std::function<void(const QUrl&, Failed failed)> openUrl;
    std::function<void(const QString& program, const QStringList& arguments, Failed failed)> start;

    // The system's default application, file manager and mail program.
    static ShareSheetActions system();
};

// The desktop's share sheet for one file: open it, show its folder, copy its path or attach it
// to a new e-mail. Every button closes the sheet; `notTaken` hears of a program that then could
// not take the file.
class ShareSheetDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareSheetDialog)

public:
    ShareSheetDialog(const QString& path, const QString& title, const QString& subject, ShareSheetActions actions,
                     std::function<void()> notTaken, QWidget* parent);
    ~ShareSheetDialog() override;

private:
    void addAction(const QString& objectName, const QString& label, std::function<void()> action);

    QString m_path;
    QString m_subject;
    ShareSheetActions m_actions;
    std::function<void()> m_notTaken;
};

} // namespace quirevo
