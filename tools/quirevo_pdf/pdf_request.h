#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace quirevo {

// What quirevo_pdf was asked to make, with the input file's bytes.
struct PdfRequest {
    QString kind;
    QString input;  // "-": standard input
    QString output; // "-": standard output
    bool monospace = false;
    std::optional<QString> title;
    QStringList titles;
    QByteArray bytes;

    // The input as messages name it.
    QString inputName() const;
};

// Prints "quirevo_pdf: MESSAGE" on standard error.
void fail(const QString& message);

// Saves the document as the request's output; false (and said) when it cannot. A regular file is
// replaced as a whole, so that a failed run leaves the old one; a pipe or a device is written into.
bool writeOutput(const PdfRequest& request, const QByteArray& pdf);

// The documents that need Qt's GUI part (fonts, image decoding) are made by a module, loaded only
// for them. Returns the program's exit code.
using MakeDocumentFunction = int (*)(int argc, char** argv, const PdfRequest& request);

} // namespace quirevo
