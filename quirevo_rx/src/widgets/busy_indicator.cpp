/*
 * Turns a 270-degree arc while the widget is visible: showing it starts a 30 ms timer, each tick
 * advances the angle and asks for a repaint, and hiding it stops the timer, so a hidden indicator
 * causes no wake-ups.
 */
#include "busy_indicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace quirevo {

BusyIndicator::BusyIndicator(QWidget* parent, int lineWidth)
    : QWidget(parent)
    , m_lineWidth(lineWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("busy"));
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const int side = qMin(width(), height()) - 2 * m_lineWidth;
    const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
    // QPainter counts sixteenths of a degree, anticlockwise, so the negated angle turns the arc
    // clockwise. At 12 degrees per 30 ms a full turn takes about 900 ms.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void BusyIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer) {
        m_angle = (m_angle + 12) % 360;
        update();
    }
}

void BusyIndicator::showEvent(QShowEvent*) {
    if (m_timer == 0) {
        m_timer = startTimer(30);
    }
}

void BusyIndicator::hideEvent(QHideEvent*) {
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

} // namespace quirevo
