// quirevo-spool: the CUPS backend of the "Orbel-Quirevo" print queue. Every job goes into the
// folder of the user who printed it, in the spool folder, as a PDF with an options file that
// carries what the print dialog chose; that user's program watches the folder and uploads from it.
//
// CUPS runs it as   quirevo-spool JOB-ID USER TITLE COPIES OPTIONS [FILE]
// with the queue's device URI (quirevo-spool:/FOLDER[?max-mib=N]) in DEVICE_URI, the document on
// standard input unless FILE is given; without arguments it names the device it offers. Installed
// with mode 0700 it runs as root: it makes the user's folder and then writes into it with that
// user's file rights, while the process stays root's, so that the user cannot stop or hold it.
//
// For scripts/install-printer, as root:
//   quirevo-spool --prepare-folder FOLDER GROUP [USER]   makes the spool folder (and USER's own)
//   quirevo-spool --remove-folder FOLDER GROUP           removes it unless documents are left
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <variant>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include "backend_status.h"
#include "cups_options.h"
#include "device_uri.h"
#include "file_descriptor.h"
#include "spool_folder.h"
#include "spool_folder_writer.h"
#include "spool_options_json.h"
#include "spool_setup.h"
#include "user_file_identity.h"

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

const char* const kUsage =
    "usage: quirevo-spool [JOB-ID USER TITLE COPIES OPTIONS [FILE]]   (as CUPS runs it, with DEVICE_URI)\n"
    "       quirevo-spool --prepare-folder FOLDER GROUP [USER]\n"
    "       quirevo-spool --remove-folder FOLDER GROUP\n"
    "       quirevo-spool --help | --version\n"
    "The CUPS backend of the printer Orbel-Quirevo: puts each job into its user's folder in the spool folder.\n";

int fail(const Refusal& refusal) {
    report("ERROR", refusal.message);
    return exitCode(refusal.status);
}

// --prepare-folder FOLDER GROUP [USER] and --remove-folder FOLDER GROUP; 0 when done, 1 when refused.
int setUpFolder(int argc, char* argv[]) {
    const bool prepare = std::strcmp(argv[1], "--prepare-folder") == 0;
    if (argc < 4 || argc > (prepare ? 5 : 4)) {
        std::fprintf(stderr, "Usage: %s --prepare-folder FOLDER GROUP [USER] | --remove-folder FOLDER GROUP\n",
                     argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[2]);
    const group* printerGroup = ::getgrnam(argv[3]);
    if (!printerGroup) {
        std::fprintf(stderr, "no group %s\n", argv[3]);
        return 1;
    }
    std::optional<LocalUser> user;
    if (argc == 5) {
        user = localUser(QFile::decodeName(argv[4]));
        if (!user) {
            std::fprintf(stderr, "no local user %s\n", argv[4]);
            return 1;
        }
    }
    const SetupResult result = prepare ? prepareSpoolFolder(folder, printerGroup->gr_gid, user)
                                       : removeSpoolFolder(folder, printerGroup->gr_gid);
    for (const QString& message : result.messages) {
        std::fprintf(result.ok ? stdout : stderr, "%s\n", message.toUtf8().constData());
    }
    return result.ok ? 0 : 1;
}

// The user's own folder in the spool folder, opened as root; nothing of root's stays open.
std::variant<FileDescriptor, Refusal> openUserSpool(const DeviceAddress& address, const LocalUser& user) {
    FileDescriptor spool(::open(QFile::encodeName(address.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!spool.valid()) {
        return Refusal{BackendStatus::Stop, u"no spool folder at "_s + address.folder + u": "_s +
                                                QString::fromLocal8Bit(std::strerror(errno))};
    }
    if (const std::optional<Refusal> refusal = checkSpoolFolder(spool.get(), address.folder)) {
        return *refusal;
    }
    if (::geteuid() != 0 && ::geteuid() != user.uid) {
        return Refusal{BackendStatus::Stop, u"cannot hand the job of "_s + user.name +
                                                u" to its user: the backend does not run as root (CUPS runs it as "
                                                u"root when its mode is 0700)"_s};
    }
    std::variant<FileDescriptor, Refusal> userFolder = openUserFolder(spool.get(), address.folder, user);
    // The writing with the user's file rights, and nothing of root's left open: the files are theirs,
    // and count against their share of the disk.
    spool.reset();
    return userFolder;
}

// Writes the job into the user's folder with the user's file rights; the backend's exit code.
int deliverJob(FileDescriptor userFolder, const DeviceAddress& address, const LocalUser& user, const PrintJob& job,
               int documentFd, const char* jobId) {
    const QJsonObject options = spoolOptionsJson(job, QDateTime::currentDateTime());
    SpoolFolderWriter writer(userFolder.get(), address.folder + u'/' + user.name, jobStem(jobId));
    writer.setMaxSize(address.maxDocumentSize);
    writer.setCancelled([] { return g_cancelled != 0; });
    UserFileIdentity identity(user);
    if (const int error = identity.error()) {
        return fail({BackendStatus::Stop, u"cannot take on the identity of "_s + user.name + u": "_s +
                                              QString::fromLocal8Bit(std::strerror(error))});
    }
    const SpoolFolderWriter::Result result =
        writer.deliver(documentFd, QJsonDocument(options).toJson(QJsonDocument::Compact));
    if (const int error = identity.restore()) {
        report("WARNING", u"cannot go back to root's rights: "_s + QString::fromLocal8Bit(std::strerror(error)));
    } else {
        writer.removeLeftovers();
    }
    for (const QByteArray& name : writer.leftovers()) {
        report("WARNING", u"cannot remove "_s + address.folder + u'/' + user.name + u'/' + QFile::decodeName(name));
    }
    if (result.status != BackendStatus::Ok) {
        report("ERROR", result.message);
        return exitCode(result.status);
    }
    report("INFO", u"\""_s + options.value(u"filename"_s).toString() + u"\" is in the spool folder"_s);
    report("DEBUG", u"wrote "_s + result.pdfPath);
    return exitCode(BackendStatus::Ok);
}

// A job as CUPS hands it over: JOB-ID USER TITLE COPIES OPTIONS [FILE], the device in DEVICE_URI.
int runJob(int argc, char* argv[]) {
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

    // Opened while the backend may still read what CUPS hands it.
    FileDescriptor documentFile;
    if (argc == 7) {
        documentFile = FileDescriptor(::open(argv[6], O_RDONLY | O_CLOEXEC));
        if (!documentFile.valid()) {
            report("ERROR", u"cannot open the document "_s + QFile::decodeName(argv[6]));
            return exitCode(BackendStatus::Failed);
        }
    }
    const int documentFd = documentFile.valid() ? documentFile.get() : STDIN_FILENO;

    const QString userName = QString::fromUtf8(argv[2]);
    const std::optional<LocalUser> user = localUser(userName);
    if (!user) {
        return fail({BackendStatus::Cancel,
                     u"no local user "_s + userName + u": a job goes only to the folder of the user who printed it"_s});
    }
    std::variant<FileDescriptor, Refusal> userFolder = openUserSpool(*address, *user);
    if (const Refusal* refusal = std::get_if<Refusal>(&userFolder)) {
        return fail(*refusal);
    }
    return deliverJob(std::get<FileDescriptor>(std::move(userFolder)), *address, *user, job, documentFd, argv[1]);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 1) {
        std::printf("file %s:%s \"Orbel Quirevo\" \"Orbel Quirevo (spool folder)\"\n", kScheme, kDefaultFolder);
        return exitCode(BackendStatus::Ok);
    }
    // CUPS never calls a backend with one argument.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("quirevo-spool " QUIREVO_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "--prepare-folder") == 0 || std::strcmp(argv[1], "--remove-folder") == 0) {
        return setUpFolder(argc, argv);
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return exitCode(BackendStatus::Failed);
    }
    catchCancel();
    return runJob(argc, argv);
}
