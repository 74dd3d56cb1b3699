#pragma once

#include <QWidget>
#include <memory>

#include "app_scope.h"
#include "common/logger.h"
#include "joblist/joblist_state.h"
#include "joblist_slidable.h"

class QLabel;
class QListView;
class QStackedLayout;

namespace quirevo {

class ApiException;
class CreditText;
class PaddedListView;
class JobListModel;
class PeriodicTimer;
class SelectionBloc;
struct Job;

// The print list: a header with the job count and the credit, then one row per job, newest
// first. Fetches the jobs when it opens and keeps the credit current while it is shown.
class JoblistJobList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistJobList)

public:
    static constexpr std::chrono::seconds kUserRefresh{20};
    static constexpr std::chrono::seconds kRetryAfterError{1};

    JoblistJobList(const AppScope& app, const SessionUnits& units, SelectionBloc& selection, QWidget* parent = nullptr);
    ~JoblistJobList() override;

    JobListModel& model() const { return *m_model; }
    QListView* view() const;
    // Room below the last row, to scroll it clear of the buttons floating over the list.
    void setBottomPadding(int pixels);
    // The job of the row that has the keyboard focus, or null.
    const Job* currentJob() const;
    // The shown job with this id, or null.
    const Job* jobById(qint64 id) const;
    void runAction(qint64 id, SlideAction action);

    // The message shown for a refused call of the job list, by its status; empty for none.
    static QString errorMessage(int status);

signals:
    // A row was tapped while nothing is selected.
    void openRequested(qint64 id);
    // The leading control of a row (print on phones, download on desktops).
    void leadingRequested(qint64 id);
    // The "Download" slide action of phones.
    void downloadRequested(qint64 id);
    void creditClicked();
    void refreshRequested();
    // Ctrl+A in the list: item views take that key for themselves.
    void selectAllRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildListPage();
    QWidget* buildHeader(QWidget* parent);
    QListView* buildRows(QWidget* parent);
    void buildPlaceholders();
    void listenToUnits();
    void draw(const JoblistState::Ptr& state);
    void handleError(const ApiException& error);
    void tap(qint64 id, bool onLeading, Qt::KeyboardModifiers modifiers);

    const AppScope& m_app;
    SessionUnits m_units;
    SelectionBloc& m_selection;
    Logger m_log{QStringLiteral("JoblistJobList")};
    JobListModel* m_model = nullptr;
    PaddedListView* m_view = nullptr;
    JoblistSlidable* m_slidable = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_progress = nullptr;
    CreditText* m_credit = nullptr;
    std::unique_ptr<PeriodicTimer> m_userRefresh;
};

} // namespace quirevo
