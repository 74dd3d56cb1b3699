/*
 * Stacks a picture from the program's resources over a centred text; the layout and both labels
 * are children of the widget and are deleted with it.
 */
#include "app_icon.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

AppIcon::AppIcon(const QString& label, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(u":/images/icon_hires.png"_s).pixmap(30, 30));
    picture->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(label, this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    layout->addWidget(text);
    // Lets a screen reader announce the whole widget by the text it shows.
    setAccessibleName(label);
}

} // namespace quirevo
