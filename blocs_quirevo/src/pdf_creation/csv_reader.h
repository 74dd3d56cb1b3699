#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace quirevo {

struct CsvField {
    QString text;
    bool quoted = false;

    friend bool operator==(const CsvField&, const CsvField&) = default;
};

// Reads CSV text: fields separated by ",", rows by "\r\n", fields optionally enclosed in double
// quotes with inner quotes doubled. Never fails: a stray quote is kept as text, an unclosed quote
// runs to the end. A line end after the last row adds no empty row; the empty text has no rows.
QList<QList<CsvField>> readCsv(QStringView csv);

// The text a field shows in a table: "null" becomes empty, an unquoted decimal number gets
// exactly two decimals ("-0.5" → "-0.50"), everything else stays as it is.
QString csvCellText(const CsvField& field);

// The heading row of a CSV document's table: the titles, or as many empty texts as the first row
// has cells. Throws when there are neither rows nor titles.
QStringList csvHeading(const QList<QList<CsvField>>& rows, const QStringList& titles);

// The texts a row shows in a table: csvCellText of each field, except in `textColumns` (counted
// from 0), whose fields are texts shown as written.
QStringList csvRowTexts(const QList<CsvField>& row, const QList<int>& textColumns = {});

// The table of a CSV document: the heading row (the titles, or as many empty texts as the first
// row has cells), then every row as texts (csvRowTexts). Throws when there are neither rows nor
// titles.
QList<QStringList> csvTableRows(QStringView csv, const QStringList& titles, const QList<int>& textColumns = {});

} // namespace quirevo
