/*
 * Pure helpers that turn a job, a count or an amount into the German text and the marks a row
 * shows, with a fallback for optional fields that are absent.
 */
#include "job_texts.h"

#include <QCoreApplication>
#include <QDateTime>

#include "models/transaction.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString jobTitle(const Job& job) {
    // An empty display name counts as absent, so the file name gets its turn.
    if (job.options && job.options->displayname && !job.options->displayname->isEmpty()) {
        return *job.options->displayname;
    }
    if (job.info && job.info->filename && !job.info->filename->isEmpty()) {
        return *job.info->filename;
    }
    return QCoreApplication::translate("JobTexts", "Ohne Titel");
}

QString jobDateText(qint64 timestamp) {
    return QDateTime::fromSecsSinceEpoch(timestamp).toString(u"dd.MM.yyyy HH:mm"_s);
}

qint64 printedPageCount(const Job& job) {
    const qint64 pages = job.info ? job.info->pagecount.value_or(0) : 0;
    const qint64 copies = job.options ? job.options->copies.value_or(1) : 1;
    return pages * copies;
}

// Both wordings are picked here, so the right one appears even without a loaded translation. A
// count of 0 takes the singular wording.
QString selectionText(qsizetype count) {
    const int n = static_cast<int>(count);
    return count >= 2 ? QCoreApplication::translate("JobTexts", "%n Jobs ausgewählt", nullptr, n)
                      : QCoreApplication::translate("JobTexts", "%n Job ausgewählt", nullptr, n);
}

QString euroText(qint64 cents) {
    return centsText(cents) + u"€"_s;
}

JobMarks jobMarks(const Job& job) {
    JobMarks marks;
    if (!job.options) {
        return marks;
    }
    const JobOptions& options = *job.options;
    marks.kept = options.keep.value_or(false);
    // Needs both the colour option and at least one coloured page: a purely black-and-white
    // document with the option on gets no mark.
    marks.colour = options.color.value_or(false) && job.info && job.info->colored.value_or(0) > 0;
    marks.a3 = options.a3.value_or(false);
    return marks;
}

} // namespace quirevo
