#include "joblist_scan_list.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "blocs/joblist_mode_bloc.h"
#include "common/clock.h"
#include "credit_text.h"
#include "exceptions/api_exception.h"
#include "job_list_model.h"
#include "job_row_action.h"
#include "job_texts.h"
#include "joblist/joblist_bloc.h"
#include "joblist_polling.h"
#include "joblist_tile.h"
#include "lock_mark.h"
#include "no_answer_message.h"
#include "pages/job_pdf_sharing.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "print_queue/print_queue_bloc.h"
#include "status_message.h"
#include "widgets/context_menu.h"
#include "widgets/divider.h"
#include "widgets/material_icons.h"
#include "widgets/navigator.h"
#include "widgets/pull_to_refresh.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The list fetches every second anyway; a refused fetch is retried at once, but not faster than that.
constexpr auto kErrorRefreshGap = 1s;

// The font is taken by value, so a label changes only when the result is set on it. It must be
// sized in points, because pointSizeF() is -1 for a font sized in pixels. A 10 pt font scaled by
// 1.7 becomes 17 pt.
QFont scaled(QFont font, qreal scale) {
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

} // namespace

JoblistScanList::JoblistScanList(const AppScope& app, const SessionUnits& units, std::optional<int> device, bool copies,
                                 JoblistModeBloc& mode, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    , m_device(device)
    , m_copies(copies)
    , m_mode(mode) {
    setObjectName(copies ? u"joblistCopyList"_s : u"joblistScanList"_s);
    m_stack = new QStackedLayout(this);
    buildListPage();
    buildExplanation();
    if (!m_device) {
        m_explanation->hide();
        m_listPage->hide();
        return; // without a printer there is nothing to reserve and nothing to show
    }
    start();
}

QString JoblistScanList::noun() const {
    return m_copies ? tr("Kopien") : tr("Scans");
}

void JoblistScanList::buildListPage() {
    m_listPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(m_listPage));
    column->addWidget(new Divider(Qt::Horizontal, m_listPage));
    column->addWidget(buildRows(m_listPage), 1);
    m_stack->addWidget(m_listPage);
}

QWidget* JoblistScanList::buildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 8, 8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(noun(), header);
    title->setFont(scaled(title->font(), 1.7));
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(u"scanSubtitle"_s);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    if (m_copies) {
        auto* credit = new CreditText(m_units.user, header);
        connect(credit, &CreditText::clicked, this, &JoblistScanList::creditClicked);
        headerRow->addWidget(credit);
    }
    m_lock = new LockMark(header);
    connect(m_lock, &LockMark::doubleTapped, this, &JoblistScanList::toggleLock);
    headerRow->addWidget(m_lock);
    return header;
}

QListView* JoblistScanList::buildRows(QWidget* parent) {
    m_model = new JobListModel(m_app.clock, this);
    m_view = new QListView(parent);
    m_view->setObjectName(u"scanRows"_s);
    m_view->setAccessibleName(noun());
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    m_slidable = new JoblistSlidable(*m_view, *m_model, m_app.clock, m_app.platform);
    auto* tile = new JoblistTile(*m_model, *m_slidable, m_app.themeBloc, m_app.platform, m_view);
    tile->setLeading(m_copies ? JoblistTile::Leading::none : JoblistTile::Leading::print);
    m_view->setItemDelegate(tile);
    connect(m_slidable, &JoblistSlidable::actionTriggered, this, &JoblistScanList::runAction);
    connect(m_slidable, &JoblistSlidable::pulled, this, &JoblistScanList::refreshRequested);
    connect(m_slidable, &JoblistSlidable::tapped, this, [this](qint64 id, bool onLeading) {
        if (onLeading && !m_copies) {
            printJob(id);
        } else {
            openJob(id);
        }
    });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex& index) {
        if (const Job* job = m_model->jobAt(index.row())) {
            openJob(job->id);
        }
    });
    return m_view;
}

void JoblistScanList::buildExplanation() {
    m_explanation = new QWidget(this);
    m_explanation->setObjectName(u"scanExplanation"_s);
    auto* explanation = new QVBoxLayout(m_explanation);
    explanation->setContentsMargins(16, 16, 16, 16);
    auto* text =
        new QLabel(m_copies ? tr("Es sind noch keine Kopien in dieser Liste.\n\nWähle von der Startseite des Druckers "
                                 "\"Scanner\" und dort das Ziel \"scan2orbel\" um Dokumente in diese Liste zu "
                                 "senden.\n\nAusgewählter Drucker:")
                            : tr("Es sind noch keine Scans in dieser Liste.\n\nWähle von der Startseite des Druckers "
                                 "\"Scanner\" und dort das Ziel \"scan2orbel\" um Dokumente in diese Liste zu "
                                 "senden.\n\nAusgewählter Drucker:"),
                   m_explanation);
    text->setObjectName(u"scanExplanationText"_s);
    text->setWordWrap(true);
    explanation->addWidget(text);
    explanation->addSpacing(64);
    auto* icon = new QLabel(m_explanation);
    icon->setPixmap(icons::material(icons::Material::print).pixmap(64, 64));
    explanation->addWidget(icon, 0, Qt::AlignHCenter);
    auto* number = new QLabel(deviceId(), m_explanation);
    number->setObjectName(u"scanDevice"_s);
    number->setFont(scaled(number->font(), 3));
    explanation->addWidget(number, 0, Qt::AlignHCenter);
    explanation->addStretch();
    m_stack->addWidget(m_explanation);
    m_stack->setCurrentWidget(m_explanation);
    connect(new PullToRefresh(*m_explanation, JoblistSlidable::kPullDistance), &PullToRefresh::pulled, this,
            &JoblistScanList::refreshRequested);
}

void JoblistScanList::start() {
    // Opening, in this order: the heartbeat, the existing jobs, the subscriptions, the
    // reservation, the poll and the first beat.
    m_heartbeat = makeUnit<ScanBloc>(m_app.clock);
    const std::shared_ptr<const JobList> existing = m_units.joblist.jobs();
    // Before the first fetch nobody knows which jobs exist: the first result tells, or the copy
    // list would print every job of the account.
    m_existingPending = !m_units.joblist.hasFetched();
    if (existing) {
        for (const Job& job : *existing) {
            m_existing.insert(job.id);
        }
    }
    m_heartbeat->listen(this, [this](const ScanState::Ptr& state) {
        if (state->isActive && state->isBeating) {
            m_units.printQueue.onLockDevice();
        }
    });
    m_units.joblist.listen(this, [this](const JoblistState::Ptr& state) { drawJobs(state); });
    m_units.printQueue.listen(this, [this](const PrintQueueState::Ptr& state) { drawQueue(state); });
    m_units.printQueue.onSetDeviceId(deviceId());
    m_units.printQueue.onLockDevice();
    m_units.polling->onEnableForce();
    m_heartbeat->onStart();
    m_lock->setLocked(m_units.printQueue.state()->isLocked);
}

JoblistScanList::~JoblistScanList() {
    if (m_heartbeat) {
        m_heartbeat->onCancel();
        // However the list ends, its printer is not left locked for others; the next list sets
        // its own printer only after this.
        if (m_units.printQueue.mayBeReserved()) {
            m_units.printQueue.onDelete();
        }
    }
}

// An empty text silences the message only: handleJoblistError still reacts to the status and may
// fetch again.
QString JoblistScanList::joblistErrorMessage(int status) {
    switch (status) {
    case 401:
    case 403:
    case 424:
        return {};
    case 404:
        return tr("Dieser Job war nie da oder ist nicht mehr da.");
    case 423:
        return tr("Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert.");
    default:
        return tr("Ein unbekannter Fehler ist auf der Jobliste aufgetreten.");
    }
}

// Only 401 is silent here, unlike on the job list; a 403 or 424 from the queue gets the text for
// unknown problems.
QString JoblistScanList::printQueueErrorMessage(int status) {
    switch (status) {
    case 400:
        return tr("Problem bei der Anfrage an die Druckerwarteschlange");
    case 401:
        return {};
    case 404:
        return tr("Dieser Drucker konnte nicht im System gefunden werden");
    case 423:
        return tr("Der ausgewählte Drucker ist gerade von einem anderen Nutzer reserviert.");
    default:
        return tr("Unbekanntes Problem bei der Druckerwarteschlange aufgetreten");
    }
}

// Turns a job list state into rows, print orders and the page to show. Only a result with a value
// touches the rows, so the model keeps its jobs through busy and error states.
void JoblistScanList::drawJobs(const JoblistState::Ptr& state) {
    // The flag is cleared by the first result that has a value, because the exchange runs only
    // after the other two tests pass. If nothing was fetched before and that result holds jobs 7
    // and 8, both count as existing and no row appears. When the next result holds 7, 8 and 9,
    // only 9 is shown, and the copy list prints it.
    if (state->isResult && state->value && std::exchange(m_existingPending, false)) {
        for (const Job& job : *state->value) {
            m_existing.insert(job.id);
        }
    }
    if (state->isResult && state->value) {
        auto shown = std::make_shared<JobList>();
        for (const Job& job : *state->value) {
            if (!m_existing.contains(job.id)) {
                shown->append(job);
            }
        }
        // Results repeat the same jobs on every fetch, so m_handled remembers the ids already
        // seen. Scans are recorded as well but not sent to print.
        for (const Job& job : *shown) {
            if (m_handled.contains(job.id)) {
                continue;
            }
            // Recorded before onPrint, so a job list state that arrives as a consequence of the
            // order finds the id already handled and cannot print it twice.
            m_handled.insert(job.id);
            if (m_copies) {
                m_log.fine(u"printing copy "_s + QString::number(job.id));
                m_units.joblist.onPrint(PrintJob{deviceId(), job.id});
            }
        }
        m_model->setJobs(shown);
    }
    // A busy state keeps the rows on screen, otherwise the page would flicker to the explanation
    // at each fetch. With an empty model the explanation shows in any state.
    if ((state->isResult || state->isBusy) && m_model->rowCount() > 0) {
        const int count = m_model->rowCount();
        m_subtitle->setText(m_copies ? tr("%n Kopien in der Liste", nullptr, count)
                                     : tr("%n Scans in der Liste", nullptr, count));
        m_stack->setCurrentWidget(m_listPage);
    } else {
        m_stack->setCurrentWidget(m_explanation);
    }
    if (state->error) {
        handleJoblistError(*state->error);
    }
}

void JoblistScanList::drawQueue(const PrintQueueState::Ptr& state) {
    // Answers for the printer of a list before this one may still arrive: this list's own
    // begin with the choice of its printer.
    if (!m_ownQueueStates) {
        if (!state->isResult || !state->value || !state->value->incoming) {
            return;
        }
        m_ownQueueStates = true;
    }
    m_lock->setLocked(state->isLocked);
    if (state->error) {
        handleQueueError(*state->error);
    }
}

void JoblistScanList::handleJoblistError(const ApiException& error) {
    const int status = error.statusCode();
    // A refused login (401) is the session's: it logs out once for every unit.
    if (status == 404) {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->popToFirst();
        }
    } else if (status == 423) {
        m_mode.onSwitch(JoblistMode::print);
    }
    showStatusMessage(this, m_app.clock, noAnswerMessage(error).value_or(joblistErrorMessage(status)), status);
    const QDateTime now = m_app.clock.now();
    if (!m_lastErrorRefresh ||
        m_lastErrorRefresh->msecsTo(now) >= std::chrono::milliseconds(kErrorRefreshGap).count()) {
        m_lastErrorRefresh = now;
        m_units.joblist.onRefresh();
    }
}

void JoblistScanList::handleQueueError(const ApiException& error) {
    const int status = error.statusCode();
    if (status == 423) {
        m_mode.onSwitch(JoblistMode::print);
    }
    showStatusMessage(this, m_app.clock, printQueueErrorMessage(status), status);
}

void JoblistScanList::toggleLock() {
    if (m_units.printQueue.state()->isLocked) {
        m_units.printQueue.onDelete();
    } else {
        m_units.printQueue.onLockDevice();
    }
}

// Without a printer the id is an empty string and no order is sent.
void JoblistScanList::printJob(qint64 id) {
    if (!deviceId().isEmpty()) {
        m_units.joblist.onPrintById(deviceId(), id);
    }
}

void JoblistScanList::openJob(qint64 id) {
    const Job* job = m_model->jobAt(m_model->rowOf(id));
    Navigator* navigator = Navigator::of(this);
    if (!job || !navigator) {
        return;
    }
    const Job opened = *job;
    m_units.polling->onDisableForce();
    m_mode.onSwitch(JoblistMode::print);
    navigator->push(new JobdetailsPage(m_app, m_units, opened));
}

void JoblistScanList::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint inView = m_view->viewport()->mapFrom(this, event->pos());
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? m_view->currentIndex() : m_view->indexAt(inView);
    const Job* job = m_model->jobAt(index.row());
    if (!job) {
        return;
    }
    const qint64 id = job->id;
    QMenu* menu = newContextMenu(this, u"scanRowMenu"_s, jobTitle(*job));
    menu->addAction(tr("Öffnen"), this, [this, id] { openJob(id); });
    if (!m_copies) {
        menu->addAction(tr("Drucken"), this, [this, id] { printJob(id); });
    }
    menu->addSeparator();
    for (const SlideActionInfo& info : allActions(m_app.platform, *job)) {
        const SlideAction action = info.action;
        menu->addAction(info.label, this, [this, id, action] { runAction(id, action); });
    }
    menu->popup(event->globalPos());
}

void JoblistScanList::runAction(qint64 id, SlideAction action) {
    if (const Job* job = m_model->jobAt(m_model->rowOf(id))) {
        // The download callback owns a copy of the job, so it stays valid if the model changes
        // before the callback runs.
        runJobRowAction(m_app, m_units, *job, action,
                        [this, job = *job] { downloadJobPdf(this, m_app, m_units.pdf, job); });
    }
}

} // namespace quirevo
