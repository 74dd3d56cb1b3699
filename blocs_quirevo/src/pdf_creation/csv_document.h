#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quirevo {

// A PDF of a CSV table: `title` as a level-1 heading that is also the outline's entry, then a
// table whose heading row (the titles) repeats at the top of every page, and the page number at
// the bottom right of every page. Throws when there are neither rows nor titles, or when a
// single row is higher than a page. A long table is made in `parts` parts at the same time (0: one
// per processor), joined in order; the pages look the same whatever the number of parts. The
// fields of `textColumns` are texts shown as written (csvRowTexts).
QByteArray buildCsvDocument(const QString& csv, const QString& title, const QStringList& titles,
                            const QString& fontFamily, int parts = 0, const QList<int>& textColumns = {});

} // namespace quirevo
