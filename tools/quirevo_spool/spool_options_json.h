#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace quirevo::spool {

// The copies the service takes for one job.
inline constexpr int kMaxCopies = 999;

// What CUPS tells a backend about a job.
struct PrintJob {
    QString title;
    int copies = 1;
    QHash<QString, QString> options; // names in lower case, see parseCupsOptions()
};

// The options file that goes beside the job's PDF in the spool folder: "filename" (the title as
// a safe name, or "document_" and the local time when the title gives none), "color" (from
// ColorModel or print-color-mode; black and white unless asked for), "duplex" (0 one-sided,
// 1 long edge, 2 short edge, from sides or Duplex), "a3" (from media or PageSize) and "copies"
// (1 to kMaxCopies).
QJsonObject spoolOptionsJson(const PrintJob& job, const QDateTime& now);

} // namespace quirevo::spool
