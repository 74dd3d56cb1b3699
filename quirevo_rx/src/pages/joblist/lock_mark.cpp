/*
 * A dot that shows a state but does not change it: a double click or a key only emits
 * doubleTapped(), and the colour stays until the owner calls setLocked().
 */
#include "lock_mark.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quirevo {

using namespace Qt::StringLiterals;

LockMark::LockMark(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(u"lockMark"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setLocked(false);
}

// Does not skip an unchanged value: the constructor relies on this to set the first tooltip and
// accessible name, although m_locked is already false.
void LockMark::setLocked(bool locked) {
    m_locked = locked;
    const QString text = locked ? tr("Drucker reserviert, doppelt tippen zum Freigeben")
                                : tr("Drucker nicht reserviert, doppelt tippen zum Reservieren");
    setToolTip(text);
    setAccessibleName(text);
    update();
}

void LockMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_locked ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36));
    // Half the shorter side, so 16 pixels at the hinted size of 32 x 32; the area around the dot
    // still takes clicks.
    const int size = std::min(width(), height()) / 2;
    painter.drawEllipse(QRect(QPoint(), QSize(size, size)).translated(rect().center() - QPoint(size / 2, size / 2)));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void LockMark::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit doubleTapped();
    }
}

void LockMark::keyPressEvent(QKeyEvent* event) {
    // Handled before the base class, which would treat Space as an ordinary button press.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit doubleTapped();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace quirevo
