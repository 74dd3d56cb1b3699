#include "pdf_request.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

bool writeAll(QFileDevice& out, const QByteArray& pdf) {
    return out.write(pdf) == pdf.size() && out.flush();
}

} // namespace

QString PdfRequest::inputName() const {
    return input == "-"_L1 ? u"standard input"_s : input;
}

void fail(const QString& message) {
    std::fputs(("quirevo_pdf: "_L1 + message + u'\n').toLocal8Bit().constData(), stderr);
}

bool writeOutput(const PdfRequest& request, const QByteArray& pdf) {
    if (request.output == "-"_L1) {
        QFile out;
        if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) || !writeAll(out, pdf)) {
            fail(u"standard output: cannot write: "_s + out.errorString());
            return false;
        }
        return true;
    }
    // A temporary file renamed over a pipe or a device would put a regular file in its place.
    struct stat status {};
    if (::stat(QFile::encodeName(request.output).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        QFile out(request.output);
        if (!out.open(QIODevice::WriteOnly) || !writeAll(out, pdf)) {
            fail(request.output + u": cannot write: "_s + out.errorString());
            return false;
        }
        return true;
    }
    QSaveFile out(request.output);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
        fail(request.output + u": cannot write: "_s + out.errorString());
        return false;
    }
    return true;
}

} // namespace quirevo
