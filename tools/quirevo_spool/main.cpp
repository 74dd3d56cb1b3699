// quirevo-spool: the CUPS backend of the "Orbel-Quirevo" print queue. Every job goes into the
// spool folder as a PDF with an options file that carries what the print dialog chose; the
// program watches that folder and uploads from it.
//
// CUPS runs it as   quirevo-spool JOB-ID USER TITLE COPIES OPTIONS [FILE]
// with the queue's device URI (quirevo-spool:/FOLDER[?max-mib=N]) in DEVICE_URI, the document on
// standard input unless FILE is given; without arguments it names the device it offers.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "backend_status.h"
#include "cups_options.h"
#include "device_uri.h"
#include "spool_folder_writer.h"
#include "spool_options_json.h"

using namespace Qt::StringLiterals;
using namespace quirevo::spool;

namespace {

volatile std::sig_atomic_t g_cancelled = 0;

void onTerminate(int) {
    g_cancelled = 1;
}

// The scheduler cancels a job with SIGTERM. It stays blocked except while the backend waits for
// more of the document, so it is noticed there and never lost in between.
void catchCancel() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t cancel;
    sigemptyset(&cancel);
    sigaddset(&cancel, SIGTERM);
    sigprocmask(SIG_BLOCK, &cancel, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void report(const char* level, const QString& message) {
    std::fprintf(stderr, "%s: %s\n", level, message.toUtf8().constData());
}

// Only digits go into file names.
QString jobStem(const char* jobId) {
    const QByteArray id(jobId);
    const bool digits = !id.isEmpty() && id.size() <= 12 &&
                        std::all_of(id.cbegin(), id.cend(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? u"job-"_s + QString::fromLatin1(id) : u"job"_s;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 1) {
        std::printf("file %s:%s \"Orbel Quirevo\" \"Orbel Quirevo (spool folder)\"\n", kScheme, kDefaultFolder);
        return exitCode(BackendStatus::Ok);
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return exitCode(BackendStatus::Failed);
    }
    catchCancel();

    const QString uri =
        qEnvironmentVariableIsSet("DEVICE_URI") ? qEnvironmentVariable("DEVICE_URI") : QFile::decodeName(argv[0]);
    const std::optional<DeviceAddress> address = parseDeviceUri(uri);
    if (!address) {
        report("ERROR", u"not a spool folder address: "_s + uri + u" (expected "_s + QLatin1StringView(kScheme) +
                            u":/FOLDER or "_s + QLatin1StringView(kScheme) + u":/FOLDER?max-mib=N)"_s);
        return exitCode(BackendStatus::Stop);
    }
    bool copiesOk = false;
    PrintJob job{QString::fromUtf8(argv[3]), QByteArray(argv[4]).toInt(&copiesOk),
                 parseCupsOptions(QString::fromUtf8(argv[5]))};
    if (!copiesOk) {
        report("ERROR", u"the number of copies is not a number: "_s + QString::fromUtf8(argv[4]));
        return exitCode(BackendStatus::Cancel);
    }

    int documentFd = STDIN_FILENO;
    if (argc == 7) {
        documentFd = ::open(argv[6], O_RDONLY | O_CLOEXEC);
        if (documentFd < 0) {
            report("ERROR", u"cannot open the document "_s + QFile::decodeName(argv[6]));
            return exitCode(BackendStatus::Failed);
        }
    }

    const QJsonObject options = spoolOptionsJson(job, QDateTime::currentDateTime());
    SpoolFolderWriter writer(address->folder, jobStem(argv[1]));
    writer.setMaxSize(address->maxDocumentSize);
    writer.setCancelled([] { return g_cancelled != 0; });
    const SpoolFolderWriter::Result result =
        writer.deliver(documentFd, QJsonDocument(options).toJson(QJsonDocument::Compact));
    if (result.status != BackendStatus::Ok) {
        report("ERROR", result.message);
        return exitCode(result.status);
    }
    report("INFO", u"\""_s + options.value(u"filename"_s).toString() + u"\" is in the spool folder"_s);
    report("DEBUG", u"wrote "_s + result.pdfPath);
    return exitCode(BackendStatus::Ok);
}
