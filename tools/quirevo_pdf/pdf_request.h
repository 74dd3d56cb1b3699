#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace quirevo {

// What quirevo_pdf was asked to make, with the input file's bytes.
struct PdfRequest {
    QString kind;
    QString input;
    QString output;
    bool monospace = false;
    std::optional<QString> title;
    QStringList titles;
    QByteArray bytes;
};

// Prints "quirevo_pdf: MESSAGE" on standard error.
void fail(const QString& message);

// Saves the document as the request's output; false (and said) when it cannot.
bool writeOutput(const PdfRequest& request, const QByteArray& pdf);

// The documents that need Qt's GUI part (fonts, image decoding) are made by a module, loaded only
// for them. Returns the program's exit code.
using MakeDocumentFunction = int (*)(int argc, char** argv, const PdfRequest& request);

} // namespace quirevo
