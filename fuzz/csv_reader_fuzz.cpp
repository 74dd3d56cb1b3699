// CSV text as the CSV document reads it into a table.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_input.h"
#include "pdf_creation/csv_reader.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Drawn before the text, because the next call uses up all the bytes that are left.
    const bool withTitles = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString csv = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QList<QList<CsvField>> rows = readCsv(csv);
    qsizetype characters = 0;
    for (const QList<CsvField>& row : rows) {
        for (const CsvField& field : row) {
            characters += field.text.size();
            (void)csvCellText(field);
        }
    }
    // Both sizes count UTF-16 units after decoding, so replaced invalid bytes do not distort the
    // comparison. Reading may drop separators and quotes but not add characters, so the sum may at
    // most equal the input's size.
    if (characters > csv.size()) {
        fuzz::fail("the CSV reader made up text");
    }
    try {
        (void)csvTableRows(csv, withTitles ? QStringList{QStringLiteral("a"), QStringLiteral("b")} : QStringList());
    } catch (const std::runtime_error&) {
        // Refusal is acceptable only when there is nothing to show, with neither rows nor titles.
        if (!rows.isEmpty() || withTitles) {
            fuzz::fail("a table with rows or titles was refused");
        }
    }
    return 0;
}
