/*
 * Shows a screen's title above its route, both centred, with a stretch above and below to keep
 * them in the middle.
 */
#include "placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

PlaceholderPage::PlaceholderPage(const QString& route, const QString& screen, QWidget* parent)
    : QWidget(parent) {
    // The route is part of the object name, so "jobs" gives "page:jobs" and tells placeholder
    // pages apart.
    setObjectName(u"page:"_s + route);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(screen, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    title->setFont(font);
    auto* name = new QLabel(route, this);
    name->setObjectName(u"placeholderRoute"_s);
    name->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(name);
    layout->addStretch();
}

} // namespace quirevo
