#include "share_sheet_dialog.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "system_launch.h"

namespace quirevo {

using namespace Qt::StringLiterals;

ShareSheetActions ShareSheetActions::system() {
    return ShareSheetActions{
        [](const QUrl& url, Failed failed) { launchWithSystem(url, std::move(failed)); },
        [](const QString& program, const QStringList& arguments, Failed failed) {
            launchWatched(program, arguments, std::move(failed));
        },
    };
}

ShareSheetDialog::ShareSheetDialog(const QString& path, const QString& title, const QString& subject,
                                   ShareSheetActions actions, std::function<void()> notTaken, QWidget* parent)
    : QDialog(parent)
    , m_path(path)
    , m_subject(subject)
    , m_actions(std::move(actions))
    , m_notTaken(std::move(notTaken)) {
    setObjectName(u"shareSheet"_s);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);

    auto* layout = new QVBoxLayout(this);
    auto* where = new QLabel(path, this);
    where->setObjectName(u"shareSheetPath"_s);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    layout->addWidget(where);

    // The sheet is gone when a program reports back: the callback must not need it.
    addAction(u"shareOpen"_s, tr("Öffnen"), [this] { m_actions.openUrl(QUrl::fromLocalFile(m_path), m_notTaken); });
    addAction(u"shareShowFolder"_s, tr("Im Ordner zeigen"),
              [this] { m_actions.openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()), m_notTaken); });
    addAction(u"shareCopyPath"_s, tr("Pfad kopieren"), [this] { QGuiApplication::clipboard()->setText(m_path); });
    addAction(u"shareMail"_s, tr("Per E-Mail senden"), [this] {
        // An argument list, never a shell line: the path may hold any character.
        m_actions.start(u"xdg-email"_s, {u"--subject"_s, m_subject, u"--attach"_s, m_path}, m_notTaken);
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
