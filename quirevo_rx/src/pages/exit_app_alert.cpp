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
    setWindowTitle(u"Bist du sicher?"_s);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(u"Bist du sicher?"_s, this);
    title->setObjectName(u"dialogTitle"_s);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(u"Willst du den Orbel Quirevo wirklich beenden?"_s, this));

    // "Nein" comes first on every system: a button box would reorder the two by the desktop's habit.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* no = new QPushButton(u"Nein"_s, this);
    no->setObjectName(u"no"_s);
    auto* yes = new QPushButton(u"Ja"_s, this);
    yes->setObjectName(u"yes"_s);
    no->setDefault(true);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    connect(yes, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
    layout->addLayout(buttons);
}

} // namespace quirevo
