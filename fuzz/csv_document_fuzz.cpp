// CSV text all the way to the finished PDF. Slow per input: keep inputs short (-max_len).
#include <QGuiApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_input.h"
#include "pdf_creation/csv_document.h"
#include "pdf_creation/pdf_fonts.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::silenceStandardOutput();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fonts need one. Never destroyed: at exit Qt's own globals may be gone before it.
    static auto* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string title = in.ConsumeRandomLengthString(40);
    const bool withTitles = in.ConsumeBool();
    const std::string csv = in.ConsumeRemainingBytesAsString();
    const QStringList titles =
        withTitles ? QStringList{QStringLiteral("Betrag"), QStringLiteral("Text")} : QStringList();
    try {
        const QByteArray pdf = buildCsvDocument(QString::fromUtf8(csv.data(), static_cast<qsizetype>(csv.size())),
                                                QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                                                titles, pdfFontFamily(PdfFont::Proportional));
        if (!pdf.startsWith("%PDF-")) {
            fuzz::fail("the CSV document is not a PDF");
        }
    } catch (const std::runtime_error&) {
        // no rows and no titles, or a row higher than a page: refused as documented
    }
    return 0;
}
