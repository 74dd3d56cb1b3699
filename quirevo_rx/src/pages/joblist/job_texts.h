#pragma once

#include <QDateTime>
#include <QString>

#include "models/job.h"

namespace quirevo {

// The texts a job row and the job list screen show.

// The display name, else the document's file name, else "Ohne Titel".
QString jobTitle(const Job& job);
// Local date and time of a timestamp in seconds, on the 24-hour clock: "dd.MM.yyyy HH:mm".
QString jobDateText(qint64 timestamp);
// Pages of the document times its copies; absent counts as no pages and one copy.
qint64 printedPageCount(const Job& job);
// "1 Job ausgewählt", "2 Jobs ausgewählt".
QString selectionText(qsizetype count);
// Cents as euros with two decimals, a point and the euro sign: 1250 gives "12.50€".
QString euroText(qint64 cents);

// The three marks of a job row.
struct JobMarks {
    bool kept = false;
    bool colour = false; // coloured pages that are printed in colour
    bool a3 = false;
};
JobMarks jobMarks(const Job& job);

// What a job row shows beside its title, and its price at `now`, for a screen reader:
// "14.11.2023 22:13, 6 Seiten, 2.40 €, Behalten, Farbe, A3, ausgewählt".
QString jobDescription(const Job& job, const QDateTime& now, bool selected);

} // namespace quirevo
