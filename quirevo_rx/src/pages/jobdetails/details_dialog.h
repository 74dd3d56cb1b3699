#pragma once

#include <QDialog>

#include "models/job.h"

namespace quirevo {

class Clock;

// The job's id and timestamp (each copied to the clipboard by a long press, the context menu or
// Ctrl+C) and what the service found in the document.
class DetailsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailsDialog)

public:
    static constexpr std::chrono::milliseconds kLongPress{500};

    DetailsDialog(const Job& job, Clock& clock, QWidget* parent = nullptr);

private:
    QWidget* buildFacts(const JobInfo& info);
};

} // namespace quirevo
