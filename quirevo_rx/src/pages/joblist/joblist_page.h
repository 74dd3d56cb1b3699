#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_scope.h"
#include "blocs/joblist_mode_bloc.h"
#include "blocs/selection_bloc.h"
#include "common/logger.h"
#include "models/job.h"
#include "widgets/back_handler.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace quirevo {

class DocumentIntake;
class JoblistJobList;
class JoblistUploadFab;
class JoblistUploadQueue;
class SpoolWatcher;

// The home screen of a logged-in user: the drawer beside the list of the current mode (the
// print jobs, or a printer's scans or copies on phones), the selection's app bar and actions.
class JoblistPage final : public QWidget, public BackHandler {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistPage)

public:
    JoblistPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);
    ~JoblistPage() override;

    // Null unless the mode is print.
    JoblistJobList* printList() const;
    DocumentIntake& intake() const { return *m_intake; }
    JoblistUploadFab* uploadFab() const { return m_uploadFab; }
    JoblistUploadQueue* uploadQueue() const { return m_uploadQueue; }
    // Null when no spool folder is set or it cannot be had.
    SpoolWatcher* spoolWatcher() const;
    JoblistMode mode() const { return m_mode; }
    const QList<qint64>& selectedIds() const { return m_selected; }

    void refresh();
    void selectAll();
    void deleteSelected();
    QCoro::Task<> printSelected();
    QCoro::Task<> deleteAll();
    QCoro::Task<> printAll();
    QCoro::Task<> tapTab(int position);
    // Back in print mode asks before the program ends; in another mode it returns to print.
    bool onBack() override;
    QCoro::Task<> onShowPriceAlarm();

    // The selection's app-bar text and its total estimated price ("Summe: 3.40 €").
    QString selectionTitle() const;
    QString selectionTotal() const;
    // The estimated price of the jobs shown that `counted` takes, in cents.
    qint64 totalOf(const std::function<bool(const Job&)>& counted) const;
    // What printing the selection in black and white would save; empty when nothing.
    QString selectionSaving() const;

    static QDateTime priceAlarmEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildAppBar();
    QHBoxLayout* buildBody();
    QTabBar* buildModeTabs();
    void buildFloatingButtons();
    void buildShortcuts();
    void listenToUnits();
    void drawSelection();
    void drawMode();
    void placeFloatingButtons();
    void orderFocusChain();
    void openJob(qint64 id);
    void leadingAction(qint64 id);
    QCoro::Task<> printOne(qint64 id);
    // Saves, shares or offers both, as the platform does it.
    void downloadJob(qint64 id);
    std::shared_ptr<const JobList> currentJobs() const;
    void openRoute(const QString& name);
    void takeInput();
    void onFilesDropped(const QStringList& paths);

    const AppScope& m_app;
    SessionUnits m_units;
    Logger m_log{QStringLiteral("JoblistPage")};
    UnitPtr<SelectionBloc> m_selection = makeUnit<SelectionBloc>();
    UnitPtr<JoblistModeBloc> m_modeBloc = makeUnit<JoblistModeBloc>();

    JoblistMode m_mode = JoblistMode::print;
    QList<qint64> m_selected;
    bool m_allSelected = false;
    std::optional<int> m_deviceId;

    QWidget* m_appBar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_selectionText = nullptr;
    QLabel* m_selectionTotal = nullptr;
    QLabel* m_selectionSaving = nullptr;
    QToolButton* m_clear = nullptr;
    QToolButton* m_selectAll = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QWidget* m_drawer = nullptr;
    QStackedWidget* m_lists = nullptr;
    QPointer<JoblistJobList> m_printList;
    QWidget* m_floating = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_printButton = nullptr;
    DocumentIntake* m_intake = nullptr;
    JoblistUploadFab* m_uploadFab = nullptr;
    JoblistUploadQueue* m_uploadQueue = nullptr;
    QPointer<SpoolWatcher> m_spool; // the session's, which may go first
    QTabBar* m_tabs = nullptr;
    QList<QShortcut*> m_selectionShortcuts;
};

} // namespace quirevo
