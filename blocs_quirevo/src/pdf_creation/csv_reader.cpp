#include "csv_reader.h"

#include <QRegularExpression>
#include <stdexcept>

namespace quirevo {

using namespace Qt::StringLiterals;

QList<QList<CsvField>> readCsv(QStringView csv) {
    QList<QList<CsvField>> rows;
    QList<CsvField> row;
    CsvField field;
    qsizetype i = 0;
    const qsizetype n = csv.size();
    // The fresh CsvField matters after the move: it clears the quoted flag, which would otherwise
    // carry over to the next field.
    auto endField = [&] {
        row.append(std::move(field));
        field = CsvField{};
    };
    auto endRow = [&] {
        endField();
        rows.append(std::move(row));
        row = {};
    };
    // True once the current field has taken in anything, even an empty pair of quotes. A quote
    // opens a quoted field only while this is false, so a"b keeps its quote as text.
    bool fieldStarted = false;
    while (i < n) {
        const QChar c = csv[i];
        if (c == u'"' && !fieldStarted) {
            // Quoted field: runs to the next single quote; a doubled quote is one quote.
            field.quoted = true;
            ++i;
            while (i < n) {
                if (csv[i] == u'"') {
                    if (i + 1 < n && csv[i + 1] == u'"') {
                        field.text += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.text += csv[i++];
            }
            fieldStarted = true;
        } else if (c == u',') {
            endField();
            fieldStarted = false;
            // Both characters are needed to end a row; a lone carriage return or line feed falls
            // through to the last branch and becomes part of the field.
            ++i;
        } else if (c == u'\r' && i + 1 < n && csv[i + 1] == u'\n') {
            endRow();
            fieldStarted = false;
            i += 2;
        } else {
            // Text after a closing quote is kept, like any stray character.
            field.text += c;
            fieldStarted = true;
            ++i;
        }
    }
    // Flushes a last row that has no line end. "a," leaves one field in row and so gives two
    // fields, the second empty; after a final line end both conditions are false.
    if (fieldStarted || !row.isEmpty()) {
        endRow();
    }
    return rows;
}

QString csvCellText(const CsvField& field) {
    // Tested before the quoted flag, so a quoted null is emptied too.
    if (field.text == u"null"_s) {
        return {};
    }
    if (field.quoted) {
        return field.text;
    }
    // Plain integers don't match and keep their form: "12" stays, while "12." gives "12.00" and
    // "1e3" gives "1000.00".
    static const QRegularExpression decimal(uR"(^[+-]?(\d+\.\d*|\.\d+|\d+(?=[eE]))([eE][+-]?\d+)?$)"_s);
    if (decimal.match(field.text).hasMatch()) {
        bool ok = false;
        const double value = field.text.toDouble(&ok);
        // A number too large for a double fails here and is shown as it was written.
        if (ok) {
            return QString::number(value, 'f', 2);
        }
    }
    return field.text;
}

QStringList csvHeading(const QList<QList<CsvField>>& rows, const QStringList& titles) {
    if (rows.isEmpty() && titles.isEmpty()) {
        throw std::runtime_error("the CSV text has no rows and no column titles");
    }
    // The check above guarantees a first row whenever the titles are empty.
    return titles.isEmpty() ? QStringList(rows.constFirst().size(), QString()) : titles;
}

QStringList csvRowTexts(const QList<CsvField>& row, const QList<int>& textColumns) {
    QStringList texts;
    texts.reserve(row.size());
    for (qsizetype c = 0; c < row.size(); ++c) {
        texts.append(textColumns.contains(c) ? row[c].text : csvCellText(row[c]));
    }
    return texts;
}

QList<QStringList> csvTableRows(QStringView csv, const QStringList& titles, const QList<int>& textColumns) {
    const QList<QList<CsvField>> rows = readCsv(csv);
    QList<QStringList> table;
    table.reserve(rows.size() + 1);
    table.append(csvHeading(rows, titles));
    for (const QList<CsvField>& row : rows) {
        table.append(csvRowTexts(row, textColumns));
    }
    return table;
}

} // namespace quirevo
