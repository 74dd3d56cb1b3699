// A text document of one long line: hexadecimal digits without a break opportunity against the
// same characters with every ninth one a space, 1 MiB each, and 5 MiB of digits to show that the
// cost grows with the length, not its square. Figures in docs/benchmarks.md.

#include <QGuiApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include "pdf_creation/pdf_fonts.h"
#include "pdf_creation/text_document.h"

namespace {

using namespace quirevo;

constexpr qsizetype kMiB = 1024 * 1024;

QString hexDigits(qsizetype length) {
    static const char16_t digits[] = u"0123456789abcdef";
    QString text(length, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (QChar& c : text) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = QChar(digits[state & 15]);
    }
    return text;
}

QString withSpaces(QString text) {
    for (qsizetype i = 8; i < text.size(); i += 9) {
        text[i] = u' ';
    }
    return text;
}

void run(benchmark::State& state, const QString& text) {
    const QString family = pdfFontFamily(PdfFont::Proportional);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = buildTextDocument(text, family);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

void HexLine1MiB(benchmark::State& state) {
    run(state, hexDigits(kMiB));
}

void SpacedLine1MiB(benchmark::State& state) {
    run(state, withSpaces(hexDigits(kMiB)));
}

void HexLine5MiB(benchmark::State& state) {
    run(state, hexDigits(5 * kMiB));
}

BENCHMARK(HexLine1MiB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SpacedLine1MiB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(HexLine5MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
