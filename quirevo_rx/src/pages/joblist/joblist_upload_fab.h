#pragma once

#include <QPushButton>
#include <chrono>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "common/logger.h"
#include "exceptions/api_exception.h"

namespace quirevo {

class DocumentIntake;

// The floating button that adds documents: opens the file choice and hands the chosen files to
// the intake. While it is shown it also answers the uploads unit's errors.
class JoblistUploadFab final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistUploadFab)

public:
    static constexpr std::chrono::seconds kRefreshAfterError{1};

    JoblistUploadFab(const AppScope& app, const SessionUnits& units, DocumentIntake& intake, QWidget* parent = nullptr);

    void chooseFiles();

    // The file choice's filter: one group of the extensions that can be added.
    static QString fileFilter();
    // The message for a refused upload, by its status; empty for none.
    static QString errorMessage(int status);

private:
    void onUploadError(const ApiException& error);

    const AppScope& m_app;
    SessionUnits m_units;
    DocumentIntake& m_intake;
    Logger m_log{QStringLiteral("JoblistUploadFab")};
};

} // namespace quirevo
