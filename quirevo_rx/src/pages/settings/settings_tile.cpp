/*
 * Implements a settings row as a button whose text is drawn by child labels, while paintEvent()
 * adds only the hover, press and focus marks. The layout runs from an optional leading widget
 * through the stretching text column to an optional trailing widget.
 */
#include "settings_tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

SettingsTile::SettingsTile(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new QLabel(title, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The button's own text is never painted, since paintEvent() leaves it to the labels.
    setText(title);
    setAccessibleName(title);
    m_row->setContentsMargins(16, 10, 16, 10);
    m_row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(u"tileTitle"_s);
    m_title->setWordWrap(true);
    // Lets presses on the label reach the tile, so that the whole row acts as the button.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    // Without a subtitle no label is made, and m_subtitle stays null; subtitle() relies on that.
    if (!subtitle.isEmpty()) {
        m_subtitle = new QLabel(subtitle, this);
        m_subtitle->setObjectName(u"tileSubtitle"_s);
        m_subtitle->setWordWrap(true);
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette muted = m_subtitle->palette();
        muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
        m_subtitle->setPalette(muted);
        texts->addWidget(m_subtitle);
        setAccessibleDescription(subtitle);
    }
    m_row->addLayout(texts, 1);
}

void SettingsTile::setLeading(QWidget* widget) {
    widget->setParent(this);
    // Index 0 puts the widget before the texts; a second call would put its widget before the
    // first.
    m_row->insertWidget(0, widget, 0, Qt::AlignVCenter);
}

void SettingsTile::setTrailing(QWidget* widget) {
    widget->setParent(this);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

QString SettingsTile::title() const {
    return m_title->text();
}

QString SettingsTile::subtitle() const {
    return m_subtitle ? m_subtitle->text() : QString();
}

QSize SettingsTile::sizeHint() const {
    // Keeps the row at least 48 pixels high: a layout hint of 300x39 becomes 300x48, while 300x60
    // stays as it is.
    return layout()->sizeHint().expandedTo(QSize(0, 48));
}

QSize SettingsTile::minimumSizeHint() const {
    return layout()->minimumSize();
}

void SettingsTile::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    if (isDown() || underMouse()) {
        QColor shade = palette().color(QPalette::WindowText);
        // Pressing shades the row more strongly than hovering, with an alpha of 30 against 12 out
        // of 255.
        shade.setAlpha(isDown() ? 30 : 12);
        painter.fillRect(rect(), shade);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void SettingsTile::keyPressEvent(QKeyEvent* event) {
    // QAbstractButton handles Space itself; Return and the keypad's Enter are added here and run
    // through click(), so they emit the same signal as the mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace quirevo
