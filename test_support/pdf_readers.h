#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "qt_printers.h"

namespace quirevo::test {

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end (at most a minute).
ProcessResult runProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A word that pdftotext found, with its page (from 1) and box in points from the top-left.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};

// A PDF document judged by third-party readers (qpdf, poppler's tools).
class PdfDocument {
public:
    explicit PdfDocument(const QByteArray& bytes);

    QString path() const { return m_path; }
    ProcessResult check() const; // qpdf --check
    QString info() const;        // pdfinfo
    int pageCount() const;
    QSizeF pageSize(int page) const;        // points
    QString fonts() const;                  // pdffonts
    QString text(int page = 0) const;       // pdftotext -layout; 0 for all pages
    QList<PdfWord> words() const;           // pdftotext -bbox
    QString imageList() const;              // pdfimages -list
    QImage render(int page, int dpi) const; // pdftoppm
    QString outlineJson() const;            // qpdf --json outlines

private:
    QString tool(const QString& program, const QStringList& args) const;

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace quirevo::test
