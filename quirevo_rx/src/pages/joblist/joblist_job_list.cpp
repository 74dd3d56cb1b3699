#include "joblist_job_list.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "blocs/selection_bloc.h"
#include "common/clock.h"
#include "common/periodic_timer.h"
#include "credit_text.h"
#include "exceptions/api_exception.h"
#include "job_list_model.h"
#include "job_row_action.h"
#include "job_texts.h"
#include "joblist/joblist_bloc.h"
#include "joblist_tile.h"
#include "no_answer_message.h"
#include "status_message.h"
#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"
#include "widgets/context_menu.h"
#include "widgets/divider.h"
#include "widgets/material_icons.h"
#include "widgets/navigator.h"
#include "widgets/padded_list_view.h"
#include "widgets/pull_to_refresh.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

JoblistJobList::JoblistJobList(const AppScope& app, const SessionUnits& units, SelectionBloc& selection,
                               QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    , m_selection(selection) {
    setObjectName(u"joblistJobList"_s);
    m_stack = new QStackedLayout(this);
    buildListPage();
    buildPlaceholders();
    listenToUnits();
}

void JoblistJobList::buildListPage() {
    m_listPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(m_listPage));
    column->addWidget(new Divider(Qt::Horizontal, m_listPage));
    column->addWidget(buildRows(m_listPage), 1);
    m_stack->addWidget(m_listPage);
}

QWidget* JoblistJobList::buildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(u"jobsHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 8, 8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(tr("Jobs"), header);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.7);
    title->setFont(titleFont);
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(u"jobsSubtitle"_s);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    m_credit = new CreditText(m_units.user, header);
    connect(m_credit, &CreditText::clicked, this, &JoblistJobList::creditClicked);
    headerRow->addWidget(m_credit);
    return header;
}

QListView* JoblistJobList::buildRows(QWidget* parent) {
    m_model = new JobListModel(m_app.clock, this);
    m_view = new PaddedListView(parent);
    m_view->setObjectName(u"jobRows"_s);
    m_view->setAccessibleName(tr("Jobs"));
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
    m_slidable = new JoblistSlidable(*m_view, *m_model, m_app.clock, m_app.platform);
    m_view->setItemDelegate(new JoblistTile(*m_model, *m_slidable, m_app.themeBloc, m_app.platform, m_view));
    connect(m_slidable, &JoblistSlidable::actionTriggered, this, &JoblistJobList::runAction);
    connect(m_slidable, &JoblistSlidable::tapped, this, &JoblistJobList::tap);
    connect(m_slidable, &JoblistSlidable::longPressed, this, [this](qint64 id) { m_selection.onToggleItem(id); });
    connect(m_slidable, &JoblistSlidable::pulled, this, &JoblistJobList::refreshRequested);
    return m_view;
}

// What stands in for the rows: the empty list's text and the progress indicator.
void JoblistJobList::buildPlaceholders() {
    m_empty = new QLabel(tr("Die Jobliste ist gerade leer, füge mit dem Button unten rechts Dokumente hinzu oder teile "
                            "sie aus einer anderen App"),
                         this);
    m_empty->setObjectName(u"emptyText"_s);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_empty->setMargin(16);
    m_stack->addWidget(m_empty);

    m_progress = new QWidget(this);
    auto* centre = new QVBoxLayout(m_progress);
    centre->addWidget(new BusyIndicator(m_progress), 0, Qt::AlignCenter);
    m_progress->setAccessibleName(tr("Lädt"));
    m_stack->addWidget(m_progress);
    // The rows pull through the slidable; what stands in for them pulls the same way.
    for (QWidget* surface : {static_cast<QWidget*>(m_empty), m_progress}) {
        connect(new PullToRefresh(*surface, JoblistSlidable::kPullDistance), &PullToRefresh::pulled, this,
                &JoblistJobList::refreshRequested);
    }
}

void JoblistJobList::listenToUnits() {
    auto drawSelection = [this](const SelectionState::Ptr& state) { m_model->setSelection(state->items); };
    drawSelection(m_selection.state());
    m_selection.listen(this, drawSelection);

    m_userRefresh = std::make_unique<PeriodicTimer>(m_app.clock, kUserRefresh, [this] { m_units.user.onRefresh(); });
    draw(m_units.joblist.state());
    m_units.joblist.listen(this, [this](const JoblistState::Ptr& state) { draw(state); });
    m_units.joblist.onRefresh();
}

// Defaulted here because the header only declares PeriodicTimer, and unique_ptr needs the full
// type to delete it.
JoblistJobList::~JoblistJobList() = default;

// An empty text tells handleError to show no snack bar; 401 and 502 take that way.
QString JoblistJobList::errorMessage(int status) {
    switch (status) {
    case 401:
    case 502:
        return {};
    case 404:
        return tr("Dieser Job oder Drucker existiert nicht");
    case 423:
        return tr("Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert.");
    default:
        return tr("Ein unbekannter Fehler ist auf der Jobliste aufgetreten");
    }
}

void JoblistJobList::draw(const JoblistState::Ptr& state) {
    // Compares the list pointers, not the jobs: a state that carries the list already shown leaves
    // the model alone.
    if (state->isResult && state->value && state->value != m_model->jobs()) {
        m_model->setJobs(state->value);
        const Job* newest = m_model->jobAt(0);
        m_log.fine(u"showing "_s + QString::number(m_model->rowCount()) + u" jobs"_s +
                   (newest ? u", newest: "_s + jobTitle(*newest) : QString()));
    }
    // A busy state keeps rows that are already there, so a refresh does not flash the indicator.
    // With no rows, a result shows the hint and a busy state the indicator. A state that is
    // neither, such as an error, shows the indicator even when the model still has rows.
    const bool remembered = state->isResult || state->isBusy;
    if (remembered && m_model->rowCount() > 0) {
        m_subtitle->setText(tr("%n Jobs in der Liste", nullptr, m_model->rowCount()));
        m_stack->setCurrentWidget(m_listPage);
    } else if (state->isResult) {
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_progress);
    }
    if (state->error) {
        handleError(*state->error);
    }
}

void JoblistJobList::handleError(const ApiException& error) {
    const int status = error.statusCode();
    // A refused login (401) is the session's: it logs out once for every unit.
    if (status == 404) {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->popToFirst();
        }
    }
    showStatusMessage(this, m_app.clock, noAnswerMessage(error).value_or(errorMessage(status)), status);
    m_app.clock.callAfter(kRetryAfterError, this, [this] { m_units.joblist.onRefresh(); });
}

QListView* JoblistJobList::view() const {
    return m_view;
}

void JoblistJobList::setBottomPadding(int pixels) {
    m_view->setBottomPadding(pixels);
}

const Job* JoblistJobList::jobById(qint64 id) const {
    return m_model->jobAt(m_model->rowOf(id));
}

const Job* JoblistJobList::currentJob() const {
    // Without a current row the index is invalid and its row is -1; this relies on jobAt giving
    // null for that.
    return m_model->jobAt(m_view->currentIndex().row());
}

void JoblistJobList::tap(qint64 id, bool onLeading, Qt::KeyboardModifiers modifiers) {
    // Once something is selected, a tap anywhere on a row, the leading control included, toggles
    // it. Ctrl does the same with nothing selected and so starts a selection.
    if (m_model->hasSelection() || (modifiers & Qt::ControlModifier)) {
        m_selection.onToggleItem(id);
    } else if (onLeading) {
        emit leadingRequested(id);
    } else {
        emit openRequested(id);
    }
}

void JoblistJobList::runAction(qint64 id, SlideAction action) {
    if (const Job* job = jobById(id)) {
        // The callback keeps the id and not the job pointer, as the model may hold another list by
        // the time it runs.
        runJobRowAction(m_app, m_units, *job, action, [this, id] { emit downloadRequested(id); });
    }
}

bool JoblistJobList::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the key before the view does; returning true keeps the view from handling it
    // as well.
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        emit selectAllRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void JoblistJobList::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint inView = m_view->viewport()->mapFrom(this, event->pos());
    QModelIndex index = m_view->indexAt(inView);
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = m_view->currentIndex();
    }
    const Job* job = m_model->jobAt(index.row());
    if (!job) {
        return;
    }
    const qint64 id = job->id;
    QMenu* menu = newContextMenu(this, u"rowMenu"_s, jobTitle(*job));
    menu->addAction(tr("Öffnen"), this, [this, id] { emit openRequested(id); });
    // The row's own button, which the keyboard cannot reach.
    menu->addAction(JoblistTile::leadingLabel(m_app.platform), this, [this, id] { emit leadingRequested(id); });
    menu->addSeparator();
    for (const SlideActionInfo& info : allActions(m_app.platform, *job)) {
        const SlideAction action = info.action;
        menu->addAction(info.label, this, [this, id, action] { runAction(id, action); });
    }
    menu->popup(event->globalPos());
}

} // namespace quirevo
