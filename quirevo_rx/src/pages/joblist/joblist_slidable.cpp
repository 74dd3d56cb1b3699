/*
 * Turns the mouse events of a list's viewport into taps, long presses, a pull to refresh and a
 * sideways slide that uncovers a row's actions. A press starts as pending; the movement or the
 * long-press timer then settles what it is, and the release carries it out and emits the signal.
 * One row at most is open, held as a job id with a signed offset: positive uncovers the start
 * actions on the left, negative the end actions on the right. Offset changes go through setOffset,
 * which repaints the rows concerned.
 */
#include "joblist_slidable.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "common/clock.h"
#include "job_list_model.h"
#include "joblist_tile.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// The comparisons are strict: a movement of 8 pixels still counts as a tap and 9 starts a drag.
constexpr int kDragThreshold = 8;

} // namespace

// Download is offered on mobile platforms only, so the pane holds one action elsewhere and
// visibleActions gives that one the full width.
std::vector<SlideActionInfo> startActions(TargetPlatform platform) {
    std::vector<SlideActionInfo> actions{
        {SlideAction::duplicate, QCoreApplication::translate("JobActions", "Duplizieren"), QColor(0x3f, 0x51, 0xb5)}};
    if (isMobile(platform)) {
        actions.push_back({SlideAction::download,
                           QCoreApplication::translate("JobActions", "Download"),
                           {},
                           SlideActionInfo::Themed::secondary});
    }
    return actions;
}

// The label of the first action follows the job's present state. Missing options or an unset keep
// count as not kept.
std::vector<SlideActionInfo> endActions(const Job& job) {
    const bool kept = job.options && job.options->keep.value_or(false);
    return {
        {SlideAction::keep,
         kept ? QCoreApplication::translate("JobActions", "Nicht behalten")
              : QCoreApplication::translate("JobActions", "Behalten"),
         {},
         SlideActionInfo::Themed::primary,
         !kept},
        {SlideAction::remove, QCoreApplication::translate("JobActions", "Delete"), QColor(0xf4, 0x43, 0x36)},
    };
}

// Start actions come before end actions, so a menu lists them in the order of the panes from left
// to right.
std::vector<SlideActionInfo> allActions(TargetPlatform platform, const Job& job) {
    std::vector<SlideActionInfo> actions = startActions(platform);
    for (SlideActionInfo& info : endActions(job)) {
        actions.push_back(std::move(info));
    }
    return actions;
}

// The view is the parent and so owns this object. The filter sits on the viewport because that is
// the widget which receives a scroll area's mouse events, and its pointer is stored so that
// eventFilter can compare without calling the view.
JoblistSlidable::JoblistSlidable(QAbstractItemView& view, const JobListModel& model, Clock& clock,
                                 TargetPlatform platform)
    : QObject(&view)
    , m_view(view)
    , m_model(model)
    , m_clock(clock)
    , m_platform(platform)
    , m_viewport(view.viewport()) {
    m_viewport->installEventFilter(this);
    // A list that changes under an open pane closes it: the row may now hold another job.
    connect(&model, &QAbstractItemModel::modelReset, this, &JoblistSlidable::close);
}

// Gives the uncovered actions with their rectangles, in the coordinates of `row`. The pane is as
// wide as the offset, so the actions widen as the row slides.
std::vector<std::pair<SlideActionInfo, QRect>> JoblistSlidable::visibleActions(const Job& job, const QRect& row,
                                                                               int offset) const {
    std::vector<std::pair<SlideActionInfo, QRect>> placed;
    if (offset == 0) {
        return placed;
    }
    const std::vector<SlideActionInfo> actions = offset > 0 ? startActions(m_platform) : endActions(job);
    // QRect::right() is the last pixel inside, hence the + 1. For a row from 0 with width 400 and
    // offset -101, the pane starts at 299 and is 101 wide.
    const QRect pane = offset > 0 ? QRect(row.left(), row.top(), offset, row.height())
                                  : QRect(row.right() + 1 + offset, row.top(), -offset, row.height());
    const int count = static_cast<int>(actions.size());
    for (int i = 0; i < count; ++i) {
        // Both edges come from the same formula, so neighbours meet without a gap and rounding
        // loses no pixel. With that pane and two actions, the first spans 299 to 349 and the
        // second 349 to 400.
        const int left = pane.left() + pane.width() * i / count;
        const int right = pane.left() + pane.width() * (i + 1) / count;
        placed.emplace_back(actions[static_cast<size_t>(i)], QRect(left, pane.top(), right - left, pane.height()));
    }
    return placed;
}

void JoblistSlidable::close() {
    setOffset(-1, 0);
}

// Returning true keeps the event from the view, false lets the view handle it too.
bool JoblistSlidable::eventFilter(QObject* watched, QEvent* event) {
    // The view may be half destroyed while its viewport still sends events: do not ask it.
    if (watched != m_viewport) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && press(mouse->position().toPoint(), mouse->modifiers());
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        return (mouse->buttons() & Qt::LeftButton) && move(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && release(mouse->position().toPoint());
    }
    case QEvent::MouseButtonDblClick:
        // A second quick click is a second tap, not an "open" of the view.
        return press(static_cast<QMouseEvent*>(event)->position().toPoint(),
                     static_cast<QMouseEvent*>(event)->modifiers());
    default:
        return false;
    }
}

// A press on the open row continues from its present offset, so the pane does not jump; on another
// row the slide starts from 0.
bool JoblistSlidable::press(QPoint pos, Qt::KeyboardModifiers modifiers) {
    m_pressPos = pos;
    m_pressModifiers = modifiers;
    m_pressId = idAt(pos);
    m_startOffset = m_pressId && *m_pressId == m_id ? m_offset : 0;
    m_gesture = Gesture::pending;
    // The number ties the timer to this press. Both the release and a new press raise the counter,
    // so a late timer finds another number and does nothing.
    const int press = ++m_pressCount;
    if (m_pressId) {
        m_clock.callAfter(kLongPress, this, [this, press] {
            if (press == m_pressCount && m_gesture == Gesture::pending && m_pressId) {
                m_gesture = Gesture::done;
                emit longPressed(*m_pressId);
            }
        });
    }
    // The view still learns of the press (focus, current row); the release is ours.
    return false;
}

// A pending gesture is settled once and is not reconsidered before the next press. Sideways
// movement must exceed the vertical one: (12, 5) slides, (12, 20) does not.
bool JoblistSlidable::move(QPoint pos) {
    const QPoint delta = pos - m_pressPos;
    if (m_gesture == Gesture::pending) {
        const QScrollBar* bar = m_view.verticalScrollBar();
        if (m_pressId && std::abs(delta.x()) > kDragThreshold && std::abs(delta.x()) > std::abs(delta.y())) {
            m_gesture = Gesture::sliding;
            // Moves the open state to the pressed row, which closes the pane of the row that was
            // open before.
            if (*m_pressId != m_id) {
                setOffset(*m_pressId, 0);
            }
        } else if (delta.y() > kDragThreshold && bar->value() == bar->minimum()) {
            m_gesture = Gesture::pulling;
        } else if (std::abs(delta.y()) > kDragThreshold) {
            m_gesture = Gesture::none; // an ordinary drag: leave it to the view
        }
    }
    if (m_gesture == Gesture::sliding && m_pressId) {
        const int half = m_view.viewport()->width() / 2;
        // The row can slide by half the viewport's width at most, to either side.
        setOffset(*m_pressId, std::clamp(m_startOffset + delta.x(), -half, half));
        return true;
    }
    return m_gesture == Gesture::pulling;
}

// The gesture is taken and reset before anything is emitted, so a handler already finds this
// object idle.
bool JoblistSlidable::release(QPoint pos) {
    const Gesture gesture = std::exchange(m_gesture, Gesture::none);
    ++m_pressCount;
    switch (gesture) {
    case Gesture::sliding: {
        const int half = m_view.viewport()->width() / 2;
        // The row snaps open from half of the full opening on, otherwise shut. In a viewport 400
        // wide, half is 200 and the limit 100: an offset of 120 opens to 200, and -90 returns to
        // 0.
        const int open = std::abs(m_offset) >= half / 2 ? (m_offset > 0 ? half : -half) : 0;
        setOffset(m_id, open);
        return true;
    }
    case Gesture::pulling:
        if (pos.y() - m_pressPos.y() >= kPullDistance) {
            emit pulled();
        }
        return true;
    case Gesture::done:
        return true; // the long press was the gesture
    case Gesture::none:
        return false;
    case Gesture::pending:
        break;
    }
    if (m_offset != 0) {
        // A click while a pane is open runs one of its actions or just closes the pane.
        const qint64 id = m_id;
        const int row = m_model.rowOf(id);
        const Job* job = m_model.jobAt(row);
        const QRect rect = m_view.visualRect(m_model.index(row));
        std::optional<SlideAction> hit;
        // Only a press on the open row itself can hit an action; one on another row just closes
        // the pane.
        if (job && m_pressId == id) {
            for (const auto& [info, area] : visibleActions(*job, rect, m_offset)) {
                if (area.contains(pos)) {
                    hit = info.action;
                }
            }
        }
        // close() resets m_id and m_offset, so the id and the hit are worked out before it. The
        // signal follows afterwards, and its handler finds the pane shut.
        close();
        if (hit) {
            emit actionTriggered(id, *hit);
        }
        return true;
    }
    // The release must be over the row that was pressed, otherwise no tap is emitted.
    if (m_pressId && idAt(pos) == m_pressId) {
        const QRect rect = m_view.visualRect(m_model.index(m_model.rowOf(*m_pressId)));
        emit tapped(*m_pressId, JoblistTile::leadingRect(rect).contains(pos), m_pressModifiers);
    }
    return false;
}

std::optional<qint64> JoblistSlidable::idAt(QPoint pos) const {
    const QModelIndex index = m_view.indexAt(pos);
    if (!index.isValid()) {
        return std::nullopt;
    }
    return index.data(JobListModel::JobIdRole).toLongLong();
}

// An offset of 0 with a negative id means that no row is open. The rows of both the old and the
// new id are repainted, since one may close while the other opens; an id no longer in the model is
// skipped.
void JoblistSlidable::setOffset(qint64 id, int offset) {
    const qint64 before = m_id;
    m_id = offset == 0 && id < 0 ? -1 : id;
    m_offset = offset;
    for (qint64 changed : {before, m_id}) {
        const int row = m_model.rowOf(changed);
        if (row >= 0) {
            m_view.update(m_model.index(row));
        }
    }
}

} // namespace quirevo
