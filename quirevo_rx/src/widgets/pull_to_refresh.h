#pragma once

#include <QObject>
#include <QPoint>

class QAbstractScrollArea;
class QWidget;

namespace quirevo {

// Pull to refresh for a scroll area: pressing while the content is at its top and dragging
// down far enough emits pulled() once per drag. Works with the mouse as with a finger.
class PullToRefresh final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullToRefresh)

public:
    static constexpr int kPullDistance = 60;

    // Watches `area`'s viewport; ends with the area.
    explicit PullToRefresh(QAbstractScrollArea& area, int distance = kPullDistance);
    // For what does not scroll (an empty list's text, a progress): every drag down from it pulls.
    PullToRefresh(QWidget& surface, int distance);

signals:
    void pulled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* m_area; // null for a surface that does not scroll
    // Kept, not asked for: the area may be half destroyed when its viewport's last events arrive.
    QObject* m_viewport;
    int m_distance;
    QPoint m_pressPos;
    bool m_armed = false;
};

} // namespace quirevo
