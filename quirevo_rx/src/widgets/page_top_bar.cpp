/*
 * Arranges a page's title bar in one row, from an optional back button through the title to
 * trailing widgets, and passes the button's clicks on as backRequested(), leaving the closing to
 * the page.
 */
#include "page_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "icon_button.h"
#include "painted_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PageTopBar::PageTopBar(const QString& title, Back back, QWidget* parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_title(new QLabel(title, this)) {
    setObjectName(u"topBar"_s);
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(4);

    if (back == Back::shown) {
        m_backButton = makeIconButton(this, u"back"_s, icons::back(), 24, tr("Zurück"));
        connect(m_backButton, &QToolButton::clicked, this, &PageTopBar::backRequested);
        m_layout->addWidget(m_backButton);
    } else {
        // Stands in for the button, so that the title keeps clear of the edge.
        m_layout->addSpacing(8);
    }

    m_title->setObjectName(u"topBarTitle"_s);
    QFont font = m_title->font();
    // Expects a font sized in points: 10 becomes 13.5.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setAccessibleName(title);
    // The stretch hands the title the spare width and so pushes trailing widgets to the far end.
    m_layout->addWidget(m_title, 1);
}

// Widgets line up in call order, the latest one outermost.
void PageTopBar::addTrailing(QWidget* widget) {
    m_layout->addWidget(widget);
}

} // namespace quirevo
