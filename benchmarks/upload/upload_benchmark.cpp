// One upload through the uploads unit against the stand-in service, as the client sends it.
//   upload_benchmark document HOST CA_FILE TOKEN FILE
//       sends FILE as a PDF; prints "seconds=S bytes=N peak_rss_kb=K peak_before_file_kb=B progress_reports=R"
//   upload_benchmark photo HOST CA_FILE TOKEN IMAGE
//       turns IMAGE into a PDF and sends it while a 1 ms timer watches the event loop;
//       prints "longest_stall_ms=M convert_seconds=C upload_seconds=U"
// The token is handed in by benchmarks/upload/run.sh, which logs in once for both peers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "backend_environment.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "upload/upload_bloc.h"

namespace {

using namespace quirevo;
using namespace Qt::StringLiterals;

long peakResidentKb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Reads a file the way the intake does: once, into one array that goes to the socket as it is.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Runs until the upload `id` ended; true when the service accepted it.
bool waitForUpload(UploadBloc& uploads, int id) {
    std::optional<bool> accepted;
    QEventLoop loop;
    uploads.listen(&loop, [&](const UploadState::Ptr& state) {
        if (state->uploadId == id) {
            accepted = state->isResult;
            loop.quit();
        }
    });
    if (!accepted) {
        loop.exec();
    }
    return accepted.value_or(false);
}

int uploadDocument(UploadBloc& uploads, const QString& path) {
    const long before = peakResidentKb(); // the program with its libraries and TLS, before the file
    const std::optional<QByteArray> data = readWhole(path);
    if (!data) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 2;
    }
    int reports = 0;
    QObject::connect(&uploads, &UploadBloc::uploadProgress, [&reports] { ++reports; });
    QElapsedTimer timer;
    timer.start();
    const int id = uploads.onUpload(*data, u"benchmark.pdf"_s);
    if (!waitForUpload(uploads, id)) {
        std::fprintf(stderr, "the service refused the upload: %s\n", qPrintable(uploads.state()->toString()));
        return 1;
    }
    std::printf("seconds=%.3f bytes=%lld peak_rss_kb=%ld peak_before_file_kb=%ld progress_reports=%d\n",
                timer.nsecsElapsed() / 1e9, static_cast<long long>(data->size()), peakResidentKb(), before, reports);
    return 0;
}

int uploadPhoto(UploadBloc& uploads, const QString& path) {
    const std::optional<QByteArray> image = readWhole(path);
    if (!image) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 2;
    }
    // A precise 1 ms timer: any gap well beyond its period is time the event loop could not run.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    sinceTick.start();
    watch.start();

    UnitPtr<PdfCreationBloc> creation = makeUnit<PdfCreationBloc>();
    QElapsedTimer timer;
    timer.start();
    QByteArray pdf;
    QEventLoop converted;
    const quint64 request = creation->onCreateFromImage(*image);
    creation->listen(&converted, [&](const PdfCreationState::Ptr& state) {
        if (state->requestId == request && !state->isBusy) {
            if (state->isResult && state->value) {
                pdf = *state->value;
            }
            converted.quit();
        }
    });
    converted.exec();
    const double convertSeconds = timer.nsecsElapsed() / 1e9;
    if (pdf.isEmpty()) {
        std::fprintf(stderr, "the image could not be converted\n");
        return 1;
    }
    timer.restart();
    const bool accepted = waitForUpload(uploads, uploads.onUpload(pdf, u"foto.jpg"_s));
    watch.stop();
    if (!accepted) {
        std::fprintf(stderr, "the service refused the upload: %s\n", qPrintable(uploads.state()->toString()));
        return 1;
    }
    std::printf("longest_stall_ms=%.1f convert_seconds=%.3f upload_seconds=%.3f\n", longestGapNs / 1e6 - 1.0,
                convertSeconds, timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The photo's PDF is drawn with QPainter, which needs a GUI application (offscreen is enough);
    // the document needs none, so its memory figure is the uploads unit's and Qt's core alone.
    const bool photo = argc > 1 && std::strcmp(argv[1], "photo") == 0;
    std::unique_ptr<QCoreApplication> app =
        photo ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6 || (args[1] != u"document"_s && args[1] != u"photo"_s)) {
        std::fprintf(stderr, "usage: upload_benchmark document|photo HOST CA_FILE TOKEN FILE\n");
        return 2;
    }
    QNetworkAccessManager client;
    BackendEnvironment backend(client, {.host = args[2], .caFile = args[3]});
    UnitPtr<UploadBloc> uploads = makeUnit<UploadBloc>(backend);
    uploads->onStart(args[4]);
    while (!uploads->isIdle()) { // the first queue fetch is not part of any figure
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return args[1] == u"document"_s ? uploadDocument(*uploads, args[5]) : uploadPhoto(*uploads, args[5]);
}
