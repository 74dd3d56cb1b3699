#pragma once

#include <QString>

class QDateTime;

namespace quirevo {

struct Job;

// The name a job's PDF is saved under: the job's file name without any folder part or control
// characters, ending in ".pdf"; the job's id when no name is left.
QString savedPdfFileName(const Job& job);

// "DOC_" and `now` to the millisecond, the name of a PDF handed to the share sheet.
QString sharedPdfFileName(const QDateTime& now);

// The text that goes with a shared PDF: the job's file name ending in ".pdf", or the shared
// file's own name when the job has none.
QString sharedPdfText(const Job& job, const QString& sharedFileName);

} // namespace quirevo
