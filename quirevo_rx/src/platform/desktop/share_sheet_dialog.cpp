/*
 * Builds a dialog with a file's path and one button for each thing to do with it. The constructor
 * creates the layout and the path label, then adds the buttons through addAction(). Opening,
 * showing the folder and mailing go through the ShareSheetActions passed in, while copying uses
 * the clipboard directly.
 */
#include "share_sheet_dialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

ShareSheetActions ShareSheetActions::system() {
    return ShareSheetActions{
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        [](const QString& program, const QStringList& arguments) {
            // Detached, so the started program keeps running when this one ends.
            return QProcess::startDetached(program, arguments);
        },
    };
}

ShareSheetDialog::ShareSheetDialog(const QString& path, const QString& title, const QString& subject,
                                   ShareSheetActions actions, QWidget* parent)
    : QDialog(parent)
    , m_path(path)
    , m_subject(subject)
    , m_actions(std::move(actions)) {
    setObjectName(u"shareSheet"_s);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);

    // Must exist before the first addAction(), which reaches it through layout().
    auto* layout = new QVBoxLayout(this);
    auto* where = new QLabel(path, this);
    where->setObjectName(u"shareSheetPath"_s);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    layout->addWidget(where);

    // fromLocalFile() reads the text as a path, not as URL syntax, so the # in "a#1.pdf" stays
    // part of the name.
    addAction(u"shareOpen"_s, tr("Öffnen"), [this] { m_actions.openUrl(QUrl::fromLocalFile(m_path)); });
    // absolutePath() leaves out the file name: /tmp/a/b.pdf opens /tmp/a.
    addAction(u"shareShowFolder"_s, tr("Im Ordner zeigen"),
              [this] { m_actions.openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath())); });
    addAction(u"shareCopyPath"_s, tr("Pfad kopieren"), [this] { QGuiApplication::clipboard()->setText(m_path); });
    addAction(u"shareMail"_s, tr("Per E-Mail senden"), [this] {
        // An argument list, never a shell line: the path may hold any character.
        m_actions.startDetached(u"xdg-email"_s, {u"--subject"_s, m_subject, u"--attach"_s, m_path});
    });
}

ShareSheetDialog::~ShareSheetDialog() = default;

void ShareSheetDialog::addAction(const QString& objectName, const QString& label, std::function<void()> action) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // Runs before accept(), whose signals could lead an owner to delete the dialog that the
        // action reads its path from.
        action();
        accept();
    });
    layout()->addWidget(button);
}

} // namespace quirevo
