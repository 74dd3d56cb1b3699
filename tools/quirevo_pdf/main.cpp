// quirevo_pdf: turns a text, an image or a CSV table into a PDF document with the program's own
// PDF creation unit, for scripts and for comparing whole runs with other tools.
//
// A JPEG is written as it is, by Qt Core alone; everything else is made by a module that brings
// Qt's GUI part, so that a photo's run does not pay for loading and starting what it never uses.
#include <QFile>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include <unistd.h>

#include "common/library_module.h"
#include "pdf_creation/image_pdf.h"
#include "pdf_creation/jpeg_info.h"
#include "pdf_request.h"

using namespace Qt::StringLiterals;
using namespace quirevo;

namespace {

constexpr const char* kUsage =
    "usage: quirevo_pdf text IN.txt OUT.pdf [--monospace]\n"
    "       quirevo_pdf image IN OUT.pdf\n"
    "       quirevo_pdf csv IN.csv OUT.pdf --title TITLE [--titles A,B,C]\n"
    "       quirevo_pdf --help | --version\n"
    "IN or OUT given as - is standard input or output. A text is read by its byte order mark (UTF-8,\n"
    "UTF-16, UTF-32), otherwise as UTF-8 or else as Windows-1252. CSV rows end with CR LF.\n"
    "QUIREVO_LOG=fine (or finer, finest) logs to standard error.\n";

std::optional<PdfRequest> parse(const QStringList& args) {
    if (args.size() < 3) {
        return std::nullopt;
    }
    PdfRequest r;
    r.kind = args[0];
    r.input = args[1];
    r.output = args[2];
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (r.kind == "text"_L1 && arg == "--monospace"_L1) {
            r.monospace = true;
        } else if (r.kind == "csv"_L1 && arg == "--title"_L1 && i + 1 < args.size()) {
            r.title = args[++i];
        } else if (r.kind == "csv"_L1 && arg == "--titles"_L1 && i + 1 < args.size()) {
            r.titles = args[++i].split(u',');
        } else {
            return std::nullopt;
        }
    }
    const bool known = r.kind == "text"_L1 || r.kind == "image"_L1 || (r.kind == "csv"_L1 && r.title);
    return known ? std::optional(r) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    if (args.contains("--help"_L1) || args.contains("-h"_L1)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.contains("--version"_L1)) {
        std::fputs("quirevo_pdf " QUIREVO_VERSION "\n", stdout);
        return 0;
    }
    std::optional<PdfRequest> request = parse(args);
    if (!request) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QFile in(request->input);
    const bool opened = request->input == "-"_L1
                            ? in.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
                            : in.open(QIODevice::ReadOnly);
    if (!opened) {
        fail(request->inputName() + u": cannot read: "_s + in.errorString());
        return 1;
    }
    request->bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        fail(request->inputName() + u": cannot read: "_s + in.errorString());
        return 1;
    }
    in.close();

    // With logging asked for, the unit makes the document, as in the program, and says what it does.
    if (request->kind == "image"_L1 && !qEnvironmentVariableIsSet("QUIREVO_LOG")) {
        if (const std::optional<JpegInfo> jpeg = readJpegInfo(request->bytes)) {
            return writeOutput(*request, pdf::writeImagePdf(pdf::jpegImage(request->bytes, *jpeg))) ? 0 : 1;
        }
    }
    try {
        static LibraryModule documents(reinterpret_cast<const void*>(&parse),
                                       QStringLiteral(QUIREVO_PDF_DOCUMENTS_MODULE));
        const auto make = reinterpret_cast<MakeDocumentFunction>(documents.resolve("quirevoPdfMakeDocument"));
        return make(argc, argv, *request);
    } catch (const std::runtime_error& e) {
        fail(QString::fromStdString(e.what()));
        return 1;
    }
}
