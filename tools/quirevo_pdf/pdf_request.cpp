/*
 * Reports errors on standard error and saves the finished PDF.
 */
#include "pdf_request.h"

#include <QSaveFile>
#include <cstdio>

namespace quirevo {

using namespace Qt::StringLiterals;

void fail(const QString& message) {
    std::fputs(("quirevo_pdf: "_L1 + message + u'\n').toLocal8Bit().constData(), stderr);
}

bool writeOutput(const PdfRequest& request, const QByteArray& pdf) {
    // QSaveFile writes to a temporary file and replaces the output only on commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile out(request.output);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
        fail(request.output + u": cannot write: "_s + out.errorString());
        return false;
    }
    return true;
}

} // namespace quirevo
