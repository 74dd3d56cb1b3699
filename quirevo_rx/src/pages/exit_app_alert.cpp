#include "exit_app_alert.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

ExitAppAlert::ExitAppAlert(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"exitAppAlert"_s);
    setWindowTitle(tr("Bist du sicher?"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Bist du sicher?"), this);
    title->setObjectName(u"dialogTitle"_s);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(tr("Willst du den Orbel Quirevo wirklich beenden?"), this));

    // "Nein" comes first on every system: a button box would reorder the two by the desktop's habit.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* no = new QPushButton(tr("Nein"), this);
    no->setObjectName(u"no"_s);
    auto* yes = new QPushButton(tr("Ja"), this);
    yes->setObjectName(u"yes"_s);
    no->setDefault(true);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    connect(yes, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
    layout->addLayout(buttons);
}

} // namespace quirevo
