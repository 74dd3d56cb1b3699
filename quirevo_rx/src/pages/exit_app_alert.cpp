#include "exit_app_alert.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

ExitAppAlert::ExitAppAlert(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"exitAppAlert"_s);
    setWindowTitle(u"Bist du sicher?"_s);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(u"Bist du sicher?"_s, this);
    title->setObjectName(u"dialogTitle"_s);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(u"Willst du den Orbel Quirevo wirklich beenden?"_s, this));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* no = buttons->addButton(u"Nein"_s, QDialogButtonBox::RejectRole);
    no->setObjectName(u"no"_s);
    QPushButton* yes = buttons->addButton(u"Ja"_s, QDialogButtonBox::AcceptRole);
    yes->setObjectName(u"yes"_s);
    no->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [] { QCoreApplication::exit(0); });
    layout->addWidget(buttons);
}

} // namespace quirevo
