/*
 * Keeps error and crash reports as files in one folder and posts those it finds there when a start
 * is given an endpoint. Fatal signals and std::terminate come in through process-wide handlers,
 * which reach their data through globals that start() fills; other errors arrive through
 * reportError(). A repeated error updates its existing file instead of adding one, and the oldest
 * files are removed above a set number. start() has to come first, since it sets the release and
 * installs the handlers.
 */
#include "local_crash_reporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSysInfo>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include "common/logger.h"
#include "tls_library.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxBreadcrumbs = 30;
const Logger& log() {
    static const Logger logger(u"CrashReporter"_s);
    return logger;
}

// Prepared before any signal arrives: a handler may only use what is already in memory.
std::array<char, 4096> g_fatalReportPath{};
std::array<char, 256> g_fatalHeader{};

// write() may take only part of the text, so the loop goes on from where it stopped. An error ends
// it silently, as a signal handler has nowhere to report one.
void writeAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
}

extern "C" void onFatalSignal(int signal) {
    const int fd = ::open(g_fatalReportPath.data(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        writeAll(fd, g_fatalHeader.data());
        writeAll(fd, "signal: ");
        writeAll(fd, sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
        writeAll(fd, "\n\n");
        std::array<void*, 64> frames{};
        const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
        ::backtrace_symbols_fd(frames.data(), count, fd);
        ::close(fd);
    }
    // Restoring the default action first keeps raise() from entering this handler again. The
    // process then ends by the original signal, so whoever started it sees the real cause, even if
    // no report could be written.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Not owned: set when the handlers are installed and cleared by the reporter's destructor.
LocalCrashReporter* g_reporter = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

void onTerminate() {
    QString what = u"terminate called without an active exception"_s;
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            // Rethrowing is how the type and text behind an exception_ptr are reached. Without an
            // active exception, for instance when a joinable std::thread is destroyed, the text
            // set above stays.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
            what = u"unknown exception"_s;
        }
    }
    if (g_reporter) {
        std::array<void*, 64> frames{};
        const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
        QStringList lines;
        char** symbols = ::backtrace_symbols(frames.data(), count);
        // backtrace_symbols returns null when it cannot allocate; the report is then written
        // without a stack trace.
        for (int i = 0; symbols && i < count; ++i) {
            lines.append(QString::fromLocal8Bit(symbols[i]));
        }
        std::free(symbols); // NOLINT: backtrace_symbols hands out malloc'd memory
        g_reporter->reportError(u"terminate"_s, what, lines.join(u'\n'));
    }
    // A terminate handler normally ends in abort(), whose SIGABRT also reaches onFatalSignal().
    // One terminate can therefore leave two files, an error report and a crash report.
    if (g_previousTerminate) {
        g_previousTerminate();
    }
    std::abort();
}

QString timestampForFile() {
    return QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s);
}

// Appends the original length to a shortened text, so that a reader can tell how much was cut.
QString capped(const QString& text) {
    if (text.size() <= LocalCrashReporter::kMaxField) {
        return text;
    }
    return text.left(LocalCrashReporter::kMaxField) + u"… ("_s + QString::number(text.size()) + u" characters)"_s;
}

// Reports may hold what the user did and the service said: for the user's eyes only.
void makePrivate(const QString& folder) {
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

LocalCrashReporter::LocalCrashReporter(Options options)
    : m_options(std::move(options)) {}

LocalCrashReporter::~LocalCrashReporter() {
    // Keeps a later terminate from using a destroyed reporter. The signal handler stays installed
    // and needs only the global buffers.
    if (g_reporter == this) {
        g_reporter = nullptr;
    }
}

void LocalCrashReporter::start(const QString& endpoint, const QString& release) {
    // The order matters: the release is copied into the prepared crash header, and the folder must
    // exist because the signal handler only opens a file in it.
    m_release = release;
    makePrivate(m_options.directory);
    installFatalHandlers();
    if (!endpoint.isEmpty()) {
        sendPending(endpoint);
    }
}

void LocalCrashReporter::installFatalHandlers() {
    // The process id keeps two instances started in the same millisecond from sharing a file.
    const QByteArray path = QFile::encodeName(
        QDir(m_options.directory).filePath(u"crash-%1-%2.txt"_s.arg(timestampForFile()).arg(::getpid())));
    std::snprintf(g_fatalReportPath.data(), g_fatalReportPath.size(), "%s", path.constData());
    std::snprintf(g_fatalHeader.data(), g_fatalHeader.size(), "release: %s\nos: %s\n", m_release.toUtf8().constData(),
                  QSysInfo::prettyProductName().toUtf8().constData());
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(signal, onFatalSignal);
    }
    g_reporter = this;
    // Needs to happen once per process: after a second call the previous handler would be
    // onTerminate itself.
    g_previousTerminate = std::set_terminate(onTerminate);
}

void LocalCrashReporter::setContext(const QString& key, const QVariantMap& values) {
    m_contexts.insert(key, values);
}

void LocalCrashReporter::recordNavigation(const QString& route) {
    m_breadcrumbs.append(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + u' ' + route);
    // Drops from the front, so the latest 30 routes remain.
    while (m_breadcrumbs.size() > kMaxBreadcrumbs) {
        m_breadcrumbs.removeFirst();
    }
}

void LocalCrashReporter::reportError(const QString& source, const QString& error, const QString& stackTrace) {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Source and full error text identify a repeat. The stack trace and contexts do not count, so
    // the file keeps those of the first occurrence.
    const QString key = source + u'\n' + error;
    // The file may be gone by now, for instance through removeOldest(); the error then starts a
    // new report with a count of 1.
    if (auto known = m_written.find(key); known != m_written.end() && QFile::exists(known->path)) {
        known->report[u"count"_s] = known->report[u"count"_s].toInt() + 1;
        known->report[u"lastTime"_s] = now;
        write(known->path, known->report);
        return;
    }
    QJsonObject report{
        {u"release"_s, m_release},
        {u"time"_s, now},
        {u"lastTime"_s, now},
        {u"count"_s, 1},
        {u"source"_s, source},
        {u"error"_s, capped(error)},
        {u"stacktrace"_s, capped(stackTrace)},
        {u"contexts"_s, QJsonObject::fromVariantMap(m_contexts)},
        {u"breadcrumbs"_s, QJsonArray::fromStringList(m_breadcrumbs)},
    };
    makePrivate(m_options.directory);
    // The padded sequence number separates reports of the same millisecond and keeps them in order
    // by name: the seventh ends in 000007.
    const QString path =
        QDir(m_options.directory)
            .filePath(u"error-%1-%2.json"_s.arg(timestampForFile()).arg(++m_sequence, 6, 10, QLatin1Char('0')));
    // A report that could not be written is not remembered, so the next occurrence tries again
    // with a new file.
    if (!write(path, report)) {
        return;
    }
    log().info(u"error report written to "_s + path);
    m_written.insert(key, Written{path, report});
    removeOldest();
}

bool LocalCrashReporter::write(const QString& path, const QJsonObject& report) const {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(), so a failed update leaves the earlier report
    // intact. The permissions are narrowed before any content is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(report).toJson()) < 0 || !file.commit()) {
        log().warning(u"could not write error report to "_s + path);
        return false;
    }
    return true;
}

void LocalCrashReporter::removeOldest() const {
    const QStringList reports = pendingReports();
    // The list starts with the oldest: with 22 reports and a limit of 20, entries 0 and 1 go.
    // Crash files count towards the limit as well.
    for (qsizetype i = 0; i < reports.size() - m_options.maxReports; ++i) {
        QFile::remove(reports[i]);
    }
}

QStringList LocalCrashReporter::pendingReports() const {
    QDir dir(m_options.directory);
    QStringList result;
    // By name: the names start with their time, and a file's time changes when a repeat is counted.
    QStringList names = dir.entryList({u"crash-*.txt"_s, u"error-*.json"_s}, QDir::Files);
    // Comparing from the first dash skips the prefixes "crash" and "error", so both kinds sort
    // together by time. Whole names would put every crash before every error.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.mid(a.indexOf(u'-')) < b.mid(b.indexOf(u'-')); });
    for (const QString& name : names) {
        result.append(dir.filePath(name));
    }
    return result;
}

void LocalCrashReporter::sendPending(const QString& endpoint) {
    const QUrl url(endpoint);
    if (!url.isValid() || url.scheme() != u"https"_s) {
        log().warning(u"crash reports stay local: the endpoint must be an https address"_s);
        return;
    }
    // Created on first use, so a run that sends nothing has no network manager.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
    }
    const QSslConfiguration ssl = tlsConfiguration(m_options.caFile);
    for (const QString& path : pendingReports()) {
        // The report of this run's own fatal handler does not exist yet; everything listed is old.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QNetworkRequest request(url);
        request.setSslConfiguration(ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          path.endsWith(u".json"_s) ? u"application/json"_s : u"text/plain; charset=utf-8"_s);
        QNetworkReply* reply = m_network->post(request, file.readAll());
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, path] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The file is deleted only after a 2xx answer. A reply without an HTTP status reads as
            // 0 and counts as not sent.
            if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
                QFile::remove(path);
                log().info(u"sent crash report "_s + path);
            } else {
                log().warning(u"crash report not sent, kept for the next start: "_s + reply->errorString());
            }
            reply->deleteLater();
        });
    }
}

} // namespace quirevo
