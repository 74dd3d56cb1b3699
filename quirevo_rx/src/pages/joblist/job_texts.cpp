#include "job_texts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <limits>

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

QString jobDescription(const Job& job, const QDateTime& now, bool selected) {
    const int pages = static_cast<int>(std::min<qint64>(printedPageCount(job), std::numeric_limits<int>::max()));
    QStringList parts{jobDateText(job.timestamp),
                      pages == 1 ? QCoreApplication::translate("JobTexts", "%n Seite", nullptr, pages)
                                 : QCoreApplication::translate("JobTexts", "%n Seiten", nullptr, pages),
                      centsText(job.priceEstimation(now)) + u" €"_s};
    const JobMarks marks = jobMarks(job);
    if (marks.kept) {
        parts << QCoreApplication::translate("JobTexts", "Behalten");
    }
    if (marks.colour) {
        parts << QCoreApplication::translate("JobTexts", "Farbe");
    }
    if (marks.a3) {
        parts << QCoreApplication::translate("JobTexts", "A3");
    }
    if (selected) {
        parts << QCoreApplication::translate("JobTexts", "ausgewählt");
    }
    return parts.join(u", "_s);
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
