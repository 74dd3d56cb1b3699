#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>
#include <vector>

#include "platform/target_platform.h"

class QAbstractItemView;

namespace quirevo {

class Clock;
struct Job;
class JobListModel;

// What a job row offers beside opening it.
enum class SlideAction { duplicate, download, keep, remove };

struct SlideActionInfo {
    SlideAction action;
    QString label;
    QColor colour; // invalid: the theme's primary or secondary colour, see `themed`
    enum class Themed { none, primary, secondary } themed = Themed::none;
    bool filledHeart = false; // the keep action's heart
};

// The start side holds "Duplizieren" (and "Download" on phones); the end side the keep action
// and "Delete".
std::vector<SlideActionInfo> startActions(TargetPlatform platform);
std::vector<SlideActionInfo> endActions(const Job& job);
// Both sides' actions of a row, start first: the entries of the row's context menu.
std::vector<SlideActionInfo> allActions(TargetPlatform platform, const Job& job);

// Swipes on the rows of a job list view, done with a mouse or a finger: dragging a row sideways
// opens the pane of its actions (half the row wide); a click on an action runs it. Also tells
// the list about taps, long presses and a pull past the top (all on the view's viewport).
class JoblistSlidable final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistSlidable)

public:
    static constexpr int kPullDistance = 40;
    static constexpr std::chrono::milliseconds kLongPress{500};

    JoblistSlidable(QAbstractItemView& view, const JobListModel& model, Clock& clock, TargetPlatform platform);

    // The row's content moves by this many pixels (positive: towards the end side).
    int offsetOf(qint64 id) const { return id == m_id ? m_offset : 0; }
    // The actions shown beside a row that is moved by `offset`, with their rectangles.
    std::vector<std::pair<SlideActionInfo, QRect>> visibleActions(const Job& job, const QRect& row, int offset) const;
    void close();

signals:
    void actionTriggered(qint64 id, quirevo::SlideAction action);
    void tapped(qint64 id, bool onLeading, Qt::KeyboardModifiers modifiers);
    void longPressed(qint64 id);
    void pulled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Gesture { none, pending, sliding, pulling, done };
    bool press(QPoint pos, Qt::KeyboardModifiers modifiers);
    bool move(QPoint pos);
    bool release(QPoint pos);
    std::optional<qint64> idAt(QPoint pos) const;
    void setOffset(qint64 id, int offset);

    QAbstractItemView& m_view;
    const JobListModel& m_model;
    Clock& m_clock;
    TargetPlatform m_platform;
    QObject* m_viewport; // compared only, never used: the view owns it

    qint64 m_id = -1; // the row that is moved or open
    int m_offset = 0;
    int m_startOffset = 0;
    Gesture m_gesture = Gesture::none;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    std::optional<qint64> m_pressId;
    int m_pressCount = 0; // tells a long press apart from an earlier press
};

} // namespace quirevo
