#pragma once

#include <QWidget>

#include "app_scope.h"
#include "common/logger.h"
#include "models/job.h"

class QGridLayout;
class QMenu;
class QScrollArea;
class QToolButton;

namespace quirevo {

class HeaderTile;
class JobOptionsDraft;
class JoboptionSwitches;

// One print job: how its pages sit on the sheets, its header and every option the user can
// change. Opened from the job list or the scan and copy lists.
class JobdetailsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobdetailsPage)

public:
    // Wider than this, preview and cards stand side by side.
    static constexpr int kTwoColumnWidth = 768;

    enum class PopupMenuEntry { deleteJob, info, copy, copyImage };

    JobdetailsPage(const AppScope& app, const SessionUnits& units, Job job, QWidget* parent = nullptr);
    ~JobdetailsPage() override;

    qint64 jobId() const { return m_job.id; }
    bool isTwoColumns() const { return m_twoColumns; }
    QMenu* detailsMenu() const { return m_menu; }
    HeaderTile* header() const { return m_header; }
    JoboptionSwitches* options() const { return m_options; }
    JobOptionsDraft& draft() const { return *m_draft; }

    void runMenuEntry(PopupMenuEntry entry);
    void download();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTopBar();
    QScrollArea* buildBody();
    void duplicate(bool image);
    void confirmDeletion();
    void showDetails();
    void arrange();
    void closePage();

    const AppScope& m_app;
    SessionUnits m_units;
    Job m_job;
    Logger m_log{QStringLiteral("JobdetailsPage")};
    QScrollArea* m_scroll = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_cards = nullptr;
    JobOptionsDraft* m_draft = nullptr;
    HeaderTile* m_header = nullptr;
    JoboptionSwitches* m_options = nullptr;
    QMenu* m_menu = nullptr;
    bool m_twoColumns = false;
};

} // namespace quirevo
