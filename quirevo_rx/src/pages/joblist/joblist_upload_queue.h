#pragma once

#include <QWidget>

#include "app_scope.h"
#include "upload/upload_state.h"

class QLabel;
class QListView;

namespace quirevo {

class BusyIndicator;
class DocumentIntake;
class UploadQueueModel;

// The documents on their way to becoming jobs, above the print list: a header with their count,
// then one row each. Hidden while there are none.
class JoblistUploadQueue final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistUploadQueue)

public:
    static constexpr int kMaxVisibleRows = 4;

    JoblistUploadQueue(const SessionUnits& units, const DocumentIntake& intake, QWidget* parent = nullptr);

    const UploadQueueModel& model() const { return *m_model; }
    QString subtitle() const;

private:
    void draw();

    SessionUnits m_units;
    const DocumentIntake& m_intake;
    UploadState::Ptr m_state;
    UploadQueueModel* m_model = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_subtitle = nullptr;
    QListView* m_view = nullptr;
    BusyIndicator* m_busy = nullptr;
};

} // namespace quirevo
