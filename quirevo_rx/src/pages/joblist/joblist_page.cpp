#include "joblist_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_settings.h"
#include "blocs/camera_bloc.h"
#include "common/clock.h"
#include "common/saturating.h"
#include "console.h"
#include "db/db_store.h"
#include "intake/document_intake.h"
#include "intake/spool_watcher.h"
#include "job_list_model.h"
#include "job_texts.h"
#include "joblist/joblist_bloc.h"
#include "joblist_job_list.h"
#include "joblist_polling.h"
#include "joblist_scan_list.h"
#include "joblist_upload_fab.h"
#include "joblist_upload_queue.h"
#include "models/price_alternatives.h"
#include "models/transaction.h"
#include "pages/alert_dialog.h"
#include "pages/drawer/main_drawer.h"
#include "pages/exit_app_alert.h"
#include "pages/job_pdf_sharing.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/printer_choice.h"
#include "pages/spending_guard.h"
#include "platform/drop_receiver.h"
#include "platform/plugin_registry.h"
#include "platform/share_receiver.h"
#include "print_queue/print_queue_bloc.h"
#include "routes.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"
#include "widgets/divider.h"
#include "widgets/floating_button.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"
#include "widgets/navigator.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using icons::Material;

namespace {

constexpr auto kRefreshAfterPrint = 10s;
// Between the floating buttons and the edges of the screen.
constexpr int kFloatingMargin = 16;

} // namespace

// Local midnight at the start of 14 April 2022, so 13 April is the last day on which the notice
// can appear.
QDateTime JoblistPage::priceAlarmEnd() {
    return QDateTime(QDate(2022, 4, 14), QTime(0, 0));
}

JoblistPage::JoblistPage(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    // The session's: a batch goes on when this screen is built anew meanwhile.
    , m_intake(units.intake) {
    setObjectName(u"page:/"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(m_appBar);
    layout->addLayout(buildBody(), 1);
    if (isMobile(app.platform)) {
        layout->addWidget(buildModeTabs());
    }
    buildFloatingButtons();
    buildShortcuts();
    listenToUnits();
    m_units.polling->show(this);
    drawMode();
    drawSelection();
    takeInput();
    onShowPriceAlarm();
}

// The drawer beside the upload queue and the list of the current mode.
QHBoxLayout* JoblistPage::buildBody() {
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* drawer = new MainDrawer(m_app, m_units, this);
    connect(drawer, &MainDrawer::routeRequested, this, &JoblistPage::openRoute);
    body->addWidget(drawer);
    m_drawer = drawer;
    body->addWidget(new Divider(Qt::Vertical, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    m_uploadQueue = new JoblistUploadQueue(m_units, *m_intake, this);
    column->addWidget(m_uploadQueue);
    m_lists = new QStackedWidget(this);
    m_lists->setObjectName(u"modeLists"_s);
    column->addWidget(m_lists, 1);
    body->addLayout(column, 1);
    return body;
}

// The phone's tabs for printing, scanning and copying.
QTabBar* JoblistPage::buildModeTabs() {
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(u"modeTabs"_s);
    m_tabs->setExpanding(true);
    m_tabs->setIconSize(QSize(20, 20));
    m_tabs->addTab(icons::material(Material::print), tr("Drucken"));
    m_tabs->addTab(icons::material(Material::scanner), tr("Scannen"));
    m_tabs->addTab(icons::material(Material::copy), tr("Kopieren"));
    m_tabs->setAccessibleName(tr("Modus"));
    // A tab chosen by any means (mouse, arrow keys, a screen reader) asks for its mode, which
    // asks for a printer first; the highlighted tab follows the mode, so a tab that was not
    // granted springs back.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int position) {
        if (position >= 0 && position != static_cast<int>(m_mode)) {
            tapTab(position);
        }
    });
    // A click on the tab already chosen asks again (another printer); it changes no tab.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int position) {
        if (position >= 0 && position == m_tabs->currentIndex() && position != 0) {
            tapTab(position);
        }
    });
    return m_tabs;
}

// Upload, delete and, on phones, print: floating over the list's lower end.
void JoblistPage::buildFloatingButtons() {
    m_floating = new QWidget(this);
    m_floating->setObjectName(u"floatingButtons"_s);
    auto* floatingRow = new QHBoxLayout(m_floating);
    floatingRow->setContentsMargins(0, 0, 0, 0);
    floatingRow->setSpacing(8);
    m_uploadFab = new JoblistUploadFab(m_app, m_units, *m_intake, m_floating);
    floatingRow->addWidget(m_uploadFab);
    m_deleteButton = makeFloatingButton(m_floating, u"deleteSelected"_s, Material::deleteIcon, tr("Löschen"));
    connect(m_deleteButton, &QPushButton::clicked, this, &JoblistPage::deleteSelected);
    floatingRow->addWidget(m_deleteButton);
    if (isMobile(m_app.platform)) {
        m_printButton = makeFloatingButton(m_floating, u"printSelected"_s, Material::print, tr("Drucken"));
        connect(m_printButton, &QPushButton::clicked, this, [this] { printSelected(); });
        floatingRow->addWidget(m_printButton);
    }
}

// Screen-local units first, then the session's.
void JoblistPage::listenToUnits() {
    m_selection->listen(this, [this](const SelectionState::Ptr& state) {
        m_selected = state->items;
        drawSelection();
    });
    m_modeBloc->listen(this, [this](JoblistMode mode) {
        m_mode = mode;
        if (mode == JoblistMode::print) {
            // Also a lock still on its way: its answer would leave the printer reserved.
            if (m_units.printQueue.mayBeReserved()) {
                m_units.printQueue.onDelete();
            }
            m_units.polling->onDisableForce();
        }
        drawMode();
    });
}

void JoblistPage::takeInput() {
    if (auto* drops = m_app.plugins.find<DropReceiver>()) {
        connect(drops, &DropReceiver::filesDropped, this, &JoblistPage::onFilesDropped);
        drops->deliverPending();
    }
    if (auto* shares = m_app.plugins.find<ShareReceiver>()) {
        connect(shares, &ShareReceiver::textShared, this, [this](const QString& text) {
            if (!text.isNull()) {
                m_intake->takeSharedText(text);
            }
        });
        connect(shares, &ShareReceiver::filesShared, this,
                [this](const QStringList& paths) { m_intake->takeSharedFiles(paths); });
        connect(shares, &ShareReceiver::failed, this, [](ShareReceiver::Channel channel, const QString& error) {
            static const QString prefixes[] = {u"intentTextSubscription error: "_s,
                                               u"intentImageSubscription error: "_s,
                                               u"intentDataStreamSubscription error: "_s};
            writeConsole(prefixes[static_cast<int>(channel)] + error);
        });
        shares->deliverPending();
    }
    // The session's watcher: a rebuilt screen finds the uploads of the one before on their way.
    if (m_units.spool && m_units.spool->start()) {
        m_spool = m_units.spool;
    }
}

// Splits each path into a name to show and the path to read, then gives the whole batch to the
// intake. Outside print mode a drop is ignored.
void JoblistPage::onFilesDropped(const QStringList& paths) {
    if (m_mode != JoblistMode::print) {
        return;
    }
    QList<NamedPath> files;
    for (const QString& path : paths) {
        QString name = QFileInfo(path).fileName();
        // Names that reach us still URL-encoded carry "%20" for blanks; the path is the real one.
        if (m_app.platform == TargetPlatform::Linux) {
            // "Mein%20Text.pdf" becomes "Mein Text.pdf". Only blanks are replaced; other encoded
            // characters stay as they are.
            name.replace(u"%20"_s, u" "_s);
        }
        files.append(NamedPath{name, path});
    }
    m_intake->takeFiles(std::move(files));
}

JoblistPage::~JoblistPage() {
    if (m_spool) {
        m_spool->stop();
    }
}

SpoolWatcher* JoblistPage::spoolWatcher() const {
    return m_spool;
}

JoblistJobList* JoblistPage::printList() const {
    return m_printList;
}

void JoblistPage::buildAppBar() {
    m_appBar = new QWidget(this);
    m_appBar->setObjectName(u"topBar"_s);
    m_appBar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_appBar);
    row->setContentsMargins(8, 4, 8, 4);
    m_clear =
        makeIconButton(m_appBar, u"clearSelection"_s, icons::material(Material::close), 24, tr("Auswahl aufheben"));
    connect(m_clear, &QToolButton::clicked, this, [this] { m_selection->onClear(); });
    row->addWidget(m_clear);
    m_title = new QLabel(u"Orbel Quirevo"_s, m_appBar);
    m_title->setObjectName(u"topBarTitle"_s);
    // As in the other top bars: the title takes the free width, and the theme's alignment places it there.
    row->addWidget(m_title, 1);
    m_selectionText = new QLabel(m_appBar);
    m_selectionText->setObjectName(u"selectionText"_s);
    QFont font = m_selectionText->font();
    font.setPixelSize(20);
    m_selectionText->setFont(font);
    row->addWidget(m_selectionText);
    m_selectionTotal = new QLabel(m_appBar);
    m_selectionTotal->setObjectName(u"selectionTotal"_s);
    row->addWidget(m_selectionTotal);
    m_selectionSaving = new QLabel(m_appBar);
    m_selectionSaving->setObjectName(u"selectionSaving"_s);
    row->addWidget(m_selectionSaving);
    m_selectAll =
        makeIconButton(m_appBar, u"selectAll"_s, icons::material(Material::selectAll), 24, tr("Alle auswählen"));
    connect(m_selectAll, &QToolButton::clicked, this, &JoblistPage::selectAll);
    row->addWidget(m_selectAll);
    row->addStretch();
    m_refreshButton =
        makeIconButton(m_appBar, u"refresh"_s, icons::material(Material::refresh), 24, tr("Aktualisieren"));
    connect(m_refreshButton, &QToolButton::clicked, this, &JoblistPage::refresh);
    row->addWidget(m_refreshButton);

    m_menuButton = makeIconButton(m_appBar, u"joblistMenu"_s, icons::material(Material::more), 24, tr("Mehr"));
    QMenu* menu = addIconButtonMenu(m_menuButton, u"joblistMenuEntries"_s);
    menu->addAction(icons::material(Material::deleteIcon), tr("Alle Jobs löschen"), this, [this] { deleteAll(); });
    if (isMobile(m_app.platform)) {
        menu->addAction(icons::material(Material::print), tr(" Alle Jobs drucken"), this, [this] { printAll(); });
    }
    row->addWidget(m_menuButton);
}

// Binds the keys of the screen. Each action checks the mode or the list itself, as most shortcuts
// stay enabled in all modes.
void JoblistPage::buildShortcuts() {
    auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this, action);
        // The keys work while the focus is on this page or a widget inside it, so other pages and
        // windows keep theirs.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        return shortcut;
    };
    // These two only act on a selection; without one the keys stay free for whoever has the focus.
    m_selectionShortcuts = {add(QKeySequence::Delete, [this] { deleteSelected(); }),
                            add(QKeySequence(Qt::Key_Escape), [this] { m_selection->onClear(); })};
    // Serves the case where the focus is outside the rows; inside them the list's event filter
    // sends selectAllRequested instead.
    add(QKeySequence::SelectAll, [this] {
        if (m_mode == JoblistMode::print) {
            selectAll();
        }
    });
    add(QKeySequence::Open, [this] {
        // The same condition under which the upload button is visible.
        if (m_mode == JoblistMode::print && m_selected.isEmpty()) {
            m_uploadFab->chooseFiles();
        }
    });
    add(QKeySequence::Refresh, [this] { refresh(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { refresh(); });
    // Qt has separate keys for the main Return and the Enter of the number pad.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        add(QKeySequence(key), [this] {
            if (m_printList) {
                if (const Job* job = m_printList->currentJob()) {
                    openJob(job->id);
                }
            }
        });
    }
    // Toggles the row with the keyboard focus, so a selection can be built without a mouse.
    add(QKeySequence(Qt::Key_Space), [this] {
        if (m_printList) {
            if (const Job* job = m_printList->currentJob()) {
                m_selection->onToggleItem(job->id);
            }
        }
    });
}

// Brings the app bar, the floating buttons and the selection shortcuts in line with m_selected and
// m_mode. It only reads state and so can be called again at any time.
void JoblistPage::drawSelection() {
    const bool selecting = !m_selected.isEmpty();
    m_clear->setVisible(selecting);
    m_selectionText->setVisible(selecting);
    m_selectionTotal->setVisible(selecting);
    m_selectAll->setVisible(selecting);
    // Shown only if printing the selected jobs in black and white would cost less, as the text is
    // empty otherwise.
    m_selectionSaving->setVisible(selecting && !selectionSaving().isEmpty());
    m_title->setVisible(!selecting);
    m_refreshButton->setVisible(!selecting);
    m_menuButton->setVisible(!selecting);
    if (selecting) {
        m_selectionText->setText(selectionTitle());
        m_selectionTotal->setText(selectionTotal());
        m_selectionSaving->setText(selectionSaving());
        m_log.fine(u"app bar: "_s + m_selectionText->text() + u", "_s + m_selectionTotal->text());
    }
    // Scan and copy mode have no floating buttons at all, whatever is selected.
    m_floating->setVisible(m_mode == JoblistMode::print);
    m_uploadFab->setVisible(!selecting);
    m_deleteButton->setVisible(selecting);
    if (m_printButton) {
        m_printButton->setVisible(selecting);
    }
    for (QShortcut* shortcut : m_selectionShortcuts) {
        shortcut->setEnabled(selecting);
    }
    // Comes last, as the width of the row depends on which buttons are visible.
    placeFloatingButtons();
}

void JoblistPage::drawMode() {
    if (m_mode == JoblistMode::print) {
        if (!m_printList) {
            auto* list = new JoblistJobList(m_app, m_units, *m_selection, m_lists);
            connect(list, &JoblistJobList::openRequested, this, &JoblistPage::openJob);
            connect(list, &JoblistJobList::leadingRequested, this, &JoblistPage::leadingAction);
            connect(list, &JoblistJobList::downloadRequested, this, &JoblistPage::downloadJob);
            connect(list, &JoblistJobList::creditClicked, this, [this] { openRoute(u"/credit"_s); });
            connect(list, &JoblistJobList::refreshRequested, this, &JoblistPage::refresh);
            connect(list, &JoblistJobList::selectAllRequested, this, &JoblistPage::selectAll);
            m_printList = list;
            m_lists->addWidget(list);
        }
        m_lists->setCurrentWidget(m_printList);
    } else {
        // The print list is made anew (and fetches at once) whenever the mode returns to print.
        delete m_printList;
        // The list before releases its printer before the next one reserves another.
        for (auto* before : m_lists->findChildren<JoblistScanList*>(Qt::FindDirectChildrenOnly)) {
            delete before;
        }
        auto* list = new JoblistScanList(m_app, m_units, m_deviceId, m_mode == JoblistMode::copy, *m_modeBloc, m_lists);
        connect(list, &JoblistScanList::creditClicked, this, [this] { openRoute(u"/credit"_s); });
        connect(list, &JoblistScanList::refreshRequested, this, &JoblistPage::refresh);
        m_lists->addWidget(list);
        m_lists->setCurrentWidget(list);
    }
    // Only the current list stays.
    for (int i = m_lists->count() - 1; i >= 0; --i) {
        QWidget* page = m_lists->widget(i);
        if (page != m_lists->currentWidget()) {
            m_lists->removeWidget(page);
            page->deleteLater();
        }
    }
    if (m_tabs) {
        m_tabs->setCurrentIndex(static_cast<int>(m_mode));
    }
    orderFocusChain();
    drawSelection();
}

// Tab goes through the screen as it reads: the top bar, the drawer beside the list, the upload
// queue, the current list (its credit, then its rows), the floating buttons over it and, on
// phones, the tab bar at the bottom. A list made anew would otherwise come last.
void JoblistPage::orderFocusChain() {
    QList<QWidget*> chain;
    for (QWidget* part : {m_appBar, m_drawer, static_cast<QWidget*>(m_uploadQueue), m_lists->currentWidget(),
                          m_floating, static_cast<QWidget*>(m_tabs)}) {
        if (!part) {
            continue;
        }
        // The part's own order stays: its widgets as the chain holds them now.
        QWidget* widget = part;
        do {
            if ((widget == part || part->isAncestorOf(widget)) && (widget->focusPolicy() & Qt::TabFocus)) {
                chain.append(widget);
            }
            widget = widget->nextInFocusChain();
        } while (widget != part);
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
}

void JoblistPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFloatingButtons();
}

void JoblistPage::placeFloatingButtons() {
    m_floating->adjustSize();
    const int bottom = (m_tabs ? m_tabs->geometry().top() : height()) - kFloatingMargin;
    m_floating->move(width() - kFloatingMargin - m_floating->width(), bottom - m_floating->height());
    m_floating->raise();
    // The last row scrolls up clear of the buttons, with the same margin above them.
    if (m_printList) {
        m_printList->setBottomPadding(m_floating->isHidden() ? 0 : m_floating->height() + 2 * kFloatingMargin);
    }
}

QString JoblistPage::selectionTitle() const {
    return selectionText(m_selected.size());
}

// Adds up the estimated price in cents of the jobs that the given test accepts. Selected jobs, one
// job and all jobs share this sum through different tests. With no list loaded the result is 0.
qint64 JoblistPage::totalOf(const std::function<bool(const Job&)>& counted) const {
    const std::shared_ptr<const JobList> jobs = currentJobs();
    qint64 cents = 0;
    // Read once, so all jobs are priced for the same moment even if a price change falls in
    // between.
    const QDateTime now = m_app.clock.now();
    if (jobs) {
        for (const Job& job : *jobs) {
            if (counted(job)) {
                // A plain + on qint64 is undefined when it overflows, hence the helper.
                cents = saturating::plus(cents, job.priceEstimation(now));
            }
        }
    }
    return cents;
}

QString JoblistPage::selectionTotal() const {
    // Two selected jobs of 250 and 120 cents give 370 and the text "Summe: 3.70 €".
    return tr("Summe: %1 €").arg(centsText(totalOf([this](const Job& job) { return m_selected.contains(job.id); })));
}

// Adds up what black and white would save on the selected jobs. An empty result means there is
// nothing to save, and drawSelection hides the label for it.
QString JoblistPage::selectionSaving() const {
    const std::shared_ptr<const JobList> jobs = currentJobs();
    qint64 cents = 0;
    const QDateTime now = m_app.clock.now();
    if (jobs) {
        for (const Job& job : *jobs) {
            if (m_selected.contains(job.id)) {
                cents = saturating::plus(cents, blackWhiteSaving(job, now));
            }
        }
    }
    return cents > 0 ? tr("In Schwarzweiß %1 € günstiger").arg(centsText(cents)) : QString();
}

// Fetches jobs, uploads and credit together; the button, the shortcuts and a pull on a list all
// end here.
void JoblistPage::refresh() {
    m_units.joblist.onRefresh();
    m_units.upload.onRefresh();
    m_units.user.onRefresh();
}

void JoblistPage::selectAll() {
    // Jobs can only be toggled, so the selection is emptied first; otherwise those already
    // selected would drop out below.
    m_selection->onClear();
    // The old value of the flag decides: false goes on to select the jobs, true stops with the
    // selection cleared.
    if (std::exchange(m_allSelected, !m_allSelected)) {
        return;
    }
    if (const std::shared_ptr<const JobList> jobs = currentJobs()) {
        for (const Job& job : *jobs) {
            m_selection->onToggleItem(job.id);
        }
    }
}

void JoblistPage::deleteSelected() {
    // Walks over a copy, because each onToggleItem leads to the listener that replaces m_selected
    // during the loop.
    for (qint64 id : QList<qint64>(m_selected)) {
        m_units.joblist.onDelete(DeleteJob{id});
        m_selection->onToggleItem(id);
    }
}

// Checks the spending for the sum of the selected jobs, then asks for a printer, then sends each
// job and takes it out of the selection. A refusal or a cancelled choice ends it with the
// selection unchanged.
QCoro::Task<> JoblistPage::printSelected() {
    QPointer self(this);
    const qint64 total = totalOf([this](const Job& job) { return m_selected.contains(job.id); });
    const bool allowed = co_await spending_guard::allowPrint(this, m_app, m_units, total);
    // self is tested first: once the page is gone, only the coroutine's own locals may be used.
    if (!self || !allowed) {
        co_return;
    }
    const std::optional<QString> deviceId = co_await choosePrintDeviceId(this, m_app);
    // No id and an empty id both count as no printer chosen.
    if (!self || !deviceId || deviceId->isEmpty()) {
        co_return;
    }
    // A copy again, for the same reason as in deleteSelected.
    for (qint64 id : QList<qint64>(m_selected)) {
        m_units.joblist.onPrint(PrintJob{*deviceId, id});
        m_selection->onToggleItem(id);
    }
}

// Deletes only after an explicit yes; closing the question or losing the page meanwhile leaves the
// jobs alone.
QCoro::Task<> JoblistPage::deleteAll() {
    QPointer self(this);
    const bool yes = co_await askYesCancel(
        this, tr("Wirklich alle Jobs löschen?"),
        tr("Die Dokumente sind danach für immer gelöscht und können nicht wiederhergestellt werden"));
    if (self && yes) {
        m_units.joblist.onDeleteAll();
    }
}

// Passes three gates in turn: spending for the whole list, choice of a printer, and a
// confirmation. The confirmation comes last because its text names the chosen device.
QCoro::Task<> JoblistPage::printAll() {
    QPointer self(this);
    const bool allowed =
        co_await spending_guard::allowPrint(this, m_app, m_units, totalOf([](const Job&) { return true; }));
    if (!self || !allowed) {
        co_return;
    }
    const std::optional<QString> deviceId = co_await choosePrintDeviceId(this, m_app);
    if (!self || !deviceId || deviceId->isEmpty()) {
        co_return;
    }
    const bool yes = co_await askYesCancel(
        this, tr("Wirklich alle Jobs drucken?"),
        tr("Es werden alle Dokumente in der Reihenfolge unten an den Drucker (%1) gesendet.\nJobs "
           "die nicht geherzt wurden sind danach weg.")
            .arg(*deviceId));
    if (!self || !yes) {
        co_return;
    }
    if (const std::shared_ptr<const JobList> jobs = currentJobs()) {
        // Sent in list order, as the question just promised.
        for (const Job& job : *jobs) {
            m_units.joblist.onPrint(PrintJob{*deviceId, job.id});
        }
    }
}

QCoro::Task<> JoblistPage::tapTab(int position) {
    QPointer self(this);
    if (position == 0) {
        m_modeBloc->onSwitch(JoblistMode::print);
        co_return;
    }
    // Until a printer is chosen the highlighted tab stays where the mode is.
    if (m_tabs) {
        m_tabs->setCurrentIndex(static_cast<int>(m_mode));
    }
    const std::optional<int> device = co_await chooseDeviceNumber(this, m_app);
    if (!self || !device) {
        co_return;
    }
    const JoblistMode mode = position == 1 ? JoblistMode::scan : JoblistMode::copy;
    const bool otherPrinter = device != std::exchange(m_deviceId, device);
    if (mode == m_mode && otherPrinter) {
        drawMode(); // the same list, opened anew for the printer chosen now
    } else {
        m_modeBloc->onSwitch(mode);
    }
}

bool JoblistPage::onBack() {
    if (m_mode != JoblistMode::print) {
        m_modeBloc->onSwitch(JoblistMode::print);
        m_units.polling->onDisableForce();
        return true;
    }
    // "Ja" ends the program; anything else keeps the screen.
    auto* alert = new ExitAppAlert(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return true;
}

// Shows the price notice at most once per stored setting and only before priceAlarmEnd. The date
// is tested first, so after that day the database is not opened for it.
QCoro::Task<> JoblistPage::onShowPriceAlarm() {
    if (m_app.clock.now() >= priceAlarmEnd()) {
        co_return;
    }
    QPointer self(this);
    DBStore& store = m_app.dbStore.store();
    std::optional<QString> shown;
    try {
        co_await store.openDb();
        shown = co_await store.getSetting(u"alarm_shown"_s);
        if (!self) {
            co_return;
        }
        // The value is JSON text; anything but true counts as not shown yet.
        if (shown.value_or(u"false"_s).trimmed() == u"true"_s) {
            co_return;
        }
        // Stored before the dialog is awaited, so a screen built while it is open finds the notice
        // already marked.
        co_await store.insertSetting(u"alarm_shown"_s, u"true"_s);
    } catch (const DBStoreError& error) {
        if (self) {
            m_log.warning(u"price notice: "_s + QString::fromUtf8(error.what()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    const QStringList okay{tr("Okay")};
    co_await askAlert(this, tr("Preiserhöhung ab dem 1.4"),
                      tr("Ab dem 1.4.2022 gilt im Orbel Dadevavarad eine Preiserhöhung für Schwarz-Weiß Seiten von 5 "
                         "auf 10 Cent. Die App zeigt ab dann auch automatisch den neuen Preis auf den Jobs an."),
                      okay);
}

// The result can be null before the first fetch has succeeded, so callers test it before they
// loop.
std::shared_ptr<const JobList> JoblistPage::currentJobs() const {
    // While the unit fetches again its state carries no list: the one shown is still current.
    if (m_printList) {
        return m_printList->model().jobs();
    }
    return m_units.joblist.state()->value;
}

// Does nothing if the job has left the list since the tap or the page is not inside a Navigator.
void JoblistPage::openJob(qint64 id) {
    const Job* job = m_printList ? m_printList->jobById(id) : nullptr;
    Navigator* navigator = Navigator::of(this);
    if (job && navigator) {
        navigator->push(new JobdetailsPage(m_app, m_units, *job));
    }
}

void JoblistPage::leadingAction(qint64 id) {
    if (isMobile(m_app.platform)) {
        printOne(id);
    } else {
        downloadJob(id);
    }
}

// Prints a single job through the same two gates as printSelected, without touching the selection.
// The test by id makes totalOf return the price of this job alone.
QCoro::Task<> JoblistPage::printOne(qint64 id) {
    QPointer self(this);
    const bool allowed = co_await spending_guard::allowPrint(this, m_app, m_units,
                                                             totalOf([id](const Job& job) { return job.id == id; }));
    if (!self || !allowed) {
        co_return;
    }
    const std::optional<QString> deviceId = co_await choosePrintDeviceId(this, m_app);
    if (!self || !deviceId || deviceId->isEmpty()) {
        co_return;
    }
    writeConsole(u"device id: "_s + *deviceId);
    m_units.joblist.onPrintById(*deviceId, id);
    // Fetches credit and jobs again ten seconds later, when the printer has had time to take the
    // job and the charge can show.
    m_app.clock.callAfter(kRefreshAfterPrint, this, [this] {
        m_units.user.onRefresh();
        m_units.joblist.onRefresh();
    });
}

void JoblistPage::downloadJob(qint64 id) {
    const Job* shown = m_printList ? m_printList->jobById(id) : nullptr;
    // The id comes from a signal or a menu, and the job may have left the list by then.
    if (!shown) {
        return;
    }
    const Job& copy = *shown; // each call takes its own copy: the list may change meanwhile
    // Without a default branch, compilers can warn here when a platform is added to the enum.
    switch (m_app.platform) {
    case TargetPlatform::Ios:
        onShare(this, m_app, m_units.pdf, copy);
        break;
    case TargetPlatform::Linux:
    case TargetPlatform::Windows:
        onPdfDownload(this, m_app, m_units.pdf, copy);
        break;
    case TargetPlatform::MacOs:
    case TargetPlatform::Android:
        onShowShare(this, m_app, m_units.pdf, copy);
        break;
    }
}

void JoblistPage::openRoute(const QString& name) {
    if (Navigator* navigator = Navigator::of(this)) {
        // The namespace is needed: inside the class, the plain name finds this method and hides
        // the free function.
        quirevo::openRoute(*navigator, m_app, m_units, name);
    }
}

} // namespace quirevo
