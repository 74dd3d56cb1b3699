#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quirevo {

// A PDF of a CSV table: `title` as a level-1 heading that is also the outline's entry (over as
// many pages as it needs), then a table whose heading row (the titles) repeats at the top of
// every page, and the page number at the bottom right of every page. A table with too many
// columns for a few characters each is set in smaller type. Throws when there are neither rows
// nor titles, when a single row is higher than a page, or when the columns cannot show a few
// characters each even in the smallest type. A long table is made in `parts` parts at the same
// time (0: one per processor), joined in order; the pages look the same whatever the number of
// parts. The fields of `textColumns` are texts shown as written (csvRowTexts).
QByteArray buildCsvDocument(const QString& csv, const QString& title, const QStringList& titles,
                            const QString& fontFamily, int parts = 0, const QList<int>& textColumns = {});

} // namespace quirevo
