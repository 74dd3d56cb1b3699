/*
 * Watches a widget's mouse events and turns a long enough downward drag into pulled(). A left
 * press arms the filter and stores the starting point. Reaching the distance emits the signal and
 * disarms it, and so does a release, without a signal.
 */
#include "pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>

namespace quirevo {

PullToRefresh::PullToRefresh(QAbstractScrollArea& area, int distance)
    : QObject(&area)
    , m_area(&area)
    , m_viewport(area.viewport())
    , m_distance(distance) {
    m_viewport->installEventFilter(this);
}

PullToRefresh::PullToRefresh(QWidget& surface, int distance)
    : QObject(&surface)
    , m_area(nullptr)
    , m_viewport(&surface)
    , m_distance(distance) {
    m_viewport->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Without a scroll area there is no bar to check, so a left press anywhere on the surface
        // arms the pull.
        const QScrollBar* bar = m_area ? m_area->verticalScrollBar() : nullptr;
        // Only a drag that starts at the top pulls; further down it would fight the scrolling.
        m_armed = mouse->button() == Qt::LeftButton && (!bar || bar->value() == bar->minimum());
        m_pressPos = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // At a distance of 60, a press at y = 100 pulls at 160. Disarming before the signal keeps
        // further moves in the same drag from emitting again.
        if (m_armed && mouse->position().toPoint().y() - m_pressPos.y() >= m_distance) {
            m_armed = false;
            emit pulled();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_armed = false;
        break;
    default:
        break;
    }
    // Nothing is consumed, so the viewport still handles its clicks and drags.
    return false;
}

} // namespace quirevo
