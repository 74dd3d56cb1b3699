#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

namespace quirevo {

// `center` is part of every event; each operation sets it (only images are centred).
// `requestId` names the request in the states it causes; not part of the text forms.
struct CreateFromText {
    QString text;
    bool monospace = false;
    bool center = false;
    quint64 requestId = 0;
    QString toString() const;
};
struct CreateFromImage {
    QByteArray bytes;
    bool center = true;
    quint64 requestId = 0;
    QString toString() const;
};
// `titles` are the column headings; may be empty. The fields of `textColumns` (counted from 0)
// are texts shown as written; the others read numbers and "null".
struct CreateFromCsv {
    QString csv;
    QString title;
    QStringList titles;
    QList<int> textColumns;
    bool center = false;
    quint64 requestId = 0;
    QString toString() const;
};

using PdfCreationEvent = std::variant<CreateFromText, CreateFromImage, CreateFromCsv>;

QString toString(const PdfCreationEvent& event);

} // namespace quirevo
