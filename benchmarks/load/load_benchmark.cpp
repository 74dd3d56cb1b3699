// Load without loss: many clients drive the stand-in service through the program's own logic units
// (log in, upload, change options, print, copy, delete, poll the job list), then the service's
// books are checked through its API: every accepted upload is exactly one job, every accepted
// print booked its price once, the credit is the sum of the journal, no answer was a 5xx.
// Loopback only; every client stops at the deadline. Figures in docs/benchmarks.md.
//   load_benchmark --host localhost:PORT --ca FILE --admin-key KEY [--pid PID]
//                  [--clients 50] [--seconds 60]          (benchmarks/load/run.sh)

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "common/clock.h"
#include "exceptions/api_exception.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "models/api_call.h"
#include "upload/upload_bloc.h"

namespace {

using namespace quirevo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// What every client saw on the wire, for the figures and the 5xx check.
struct WireLog {
    // Answered exchanges only, whatever their status; one that threw is counted in statuses under
    // 0 and has no latency, so this can hold fewer entries than statuses adds up to.
    std::vector<double> latenciesMs;
    std::map<int, int> statuses; // 0: the exchange failed
};

// The service as the units see it, with each exchange timed and its status counted.
class MeasuredBackend final : public Backend {
public:
    // Both references are kept, not copied, so the inner backend and the log must outlive this
    // object.
    MeasuredBackend(Backend& inner, WireLog& log)
        : m_inner(inner)
        , m_log(log) {}
    QString host() const override { return m_inner.host(); }
    QString basePath() const override { return m_inner.basePath(); }
    // The request is a reference kept across the suspension: the caller must hold it until the
    // task has ended.
    QCoro::Task<ApiResponse> send(const ApiRequest& request, ConnectionMode mode) override {
        QElapsedTimer timer;
        timer.start();
        try {
            ApiResponse response = co_await m_inner.send(request, mode);
            m_log.latenciesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            ++m_log.statuses[response.statusCode()];
            co_return response;
        } catch (...) {
            // Counted, then thrown on, so the unit above handles the failure just as it would
            // without the measuring layer.
            ++m_log.statuses[0];
            throw;
        }
    }

private:
    Backend& m_inner;
    WireLog& m_log;
};

// A one-page A4 PDF with a grey square; the title makes every document distinct.
QByteArray onePagePdf(const QString& title) {
    // Builds the file in one pass, noting byte offsets for the cross-reference table on the way.
    // The order of the list is the numbering: index 0 becomes object 1, so "2 0 R" or "/Info 5 0
    // R" goes wrong if an entry moves. The title is put in unescaped and must hold no unbalanced
    // parenthesis or backslash; names like load-7-3.pdf are fine.
    const QByteArray content = "0.5 g 100 100 200 200 re f";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Title (" + title.toLatin1() + ") >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte: the header
        // with its newline is 9 bytes, hence object 1 starts at 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects: number 0 is the head of the free list, so five
    // objects give "0 6" here and /Size 6 below.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // An entry must be exactly 20 bytes, as readers seek by multiplication: ten digits for the
        // offset plus the ten characters of the literal, its blank before the newline included.
        // Offset 9 becomes "0000000009 00000 n ".
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Waits, without blocking the other clients, until `done` holds or `limit` passed.
template <typename Done>
QCoro::Task<bool> until(Done done, std::chrono::milliseconds limit = 30s) {
    // The condition is tested before the time, so one that already holds returns true without
    // suspending, and one that comes true during the last sleep still counts. The callable is
    // copied into the coroutine; what it captures by reference must live until the wait ends,
    // which holds for callers that await it at once.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) {
            co_return false;
        }
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// One print as the client expects it to be booked: the price, in cents, is the client's own
// estimate, which the audit compares with the service's figure.
struct Print {
    qint64 jobId = 0;
    qint64 price = 0;
    QString device;
};

// What one client believes it achieved. Client fills it during the run and audit() reads it
// afterwards as the expected side of its comparisons, so an entry belongs here only once the
// outcome is known.
struct ClientBooks {
    QString name;
    QString token;
    QStringList acceptedUploads; // file names
    QStringList refusedUploads;
    std::vector<Print> prints; // answered 202
    int refusedPrints = 0;
    int copies = 0;
    int deletes = 0;
    // The audit turns each entry into a fault, so a single one makes the program exit with 1.
    QStringList problems; // anything the client could not finish
};

const QString kPassword = u"load-pass-1"_s;
// Clients print on these in turn and the audit fetches the printed lists of the same ones; both
// must use this list, or accepted prints would look lost.
const QStringList kDevices = {u"44332"_s, u"10001"_s, u"10002"_s};

// One simulated user with its own account, network manager and books. Its coroutines work on the
// members, so the object must stay in place until run() has ended; runAll keeps it behind a
// unique_ptr for that.
class Client {
public:
    Client(int number, const BackendEnvironment::Options& options, const BackendEnvironment::Options& admin,
           QString adminKey, WireLog& log)
        : m_environment(m_network, options)
        , m_admin(m_network, admin)
        , m_adminKey(std::move(adminKey))
        , m_backend(m_environment, log) {
        // The start time in seconds sets the accounts apart from those of an earlier run against
        // the same service, the number from the other clients of this run, as in load1700000000x7.
        m_books.name = u"load%1x%2"_s.arg(QDateTime::currentSecsSinceEpoch()).arg(number);
    }

    ClientBooks& books() { return m_books; }

    // Registers, logs in, tops up the credit, then repeats oneRound until the deadline. A failure
    // in the preparation is noted in the books and ends this client alone. The units live in this
    // coroutine's frame and go with it.
    QCoro::Task<> run(QDateTime deadline, int number) {
        auto auth = makeUnit<AuthBloc>(m_backend, Clock::system());
        auth->onRegister(m_books.name, kPassword, {});
        // Only a timeout ends the client here. After a refused registration the flow goes on to
        // the login, which has to succeed for anything further.
        if (!co_await until([&] { return auth->state()->isRegistered || auth->state()->isException; })) {
            m_books.problems << u"registration never ended"_s;
            co_return;
        }
        auth->onLogin(m_books.name, kPassword, false);
        // The wait also ends on an exception, so being authorized is asked once more; timeout and
        // refusal are both recorded with the state's text.
        if (!co_await until([&] { return auth->state()->isAuthorized || auth->state()->isException; }) ||
            !auth->state()->isAuthorized) {
            m_books.problems << u"login failed: "_s + auth->state()->toString();
            co_return;
        }
        // Kept for the audit, which asks the service in this user's name; while it is empty, only
        // the client's problems are judged.
        m_books.token = auth->state()->token.value_or(QString());
        // The new account gets 100 € through a top-up code, redeemed as a user would.
        ApiRequest mint(u"POST"_s, u"/admin/codes"_s, m_admin, QueryParameters{{u"value"_s, u"10000"_s}});
        // Sent through the admin backend, which is not wrapped in MeasuredBackend, so this call
        // appears in neither the latencies nor the statuses.
        mint.setHeader(u"X-Admin-Key"_s, m_adminKey);
        const ApiResponse code = co_await m_admin.send(mint, ConnectionMode::Persistent);
        auto journal = makeUnit<JournalBloc>(m_backend);
        journal->onStart(m_books.token);
        journal->onAddTransaction(code.text());
        co_await until([&] { return journal->isIdle(); });
        // Making the code and redeeming it are judged together: an answer other than 200 stops the
        // client even when the journal unit reports no exception.
        if (code.statusCode() != 200 || journal->state()->isException) {
            m_books.problems << u"top-up failed"_s;
            co_return;
        }
        auto uploads = makeUnit<UploadBloc>(m_backend);
        auto jobs = makeUnit<JoblistBloc>(m_backend);
        uploads->onStart(m_books.token);
        jobs->onStart(m_books.token);
        int round = 0;
        // The deadline is tested between rounds only. A round begun just before it runs to its
        // end, so the measured time can exceed --seconds.
        while (QDateTime::currentDateTime() < deadline) {
            co_await oneRound(*uploads, *jobs, number, round++, deadline);
        }
        // Work still under way gets up to 30 s to finish before the units are destroyed and the
        // audit reads the service's books.
        co_await until([&] { return uploads->isIdle() && jobs->isIdle(); });
    }

private:
    // Finds a job by file name, since that is all the client knows of an upload. Ids in not_ are
    // passed over, which tells a copy from its original of the same name. The 30 s beyond the
    // deadline let a late round find its job; after that the result is empty.
    QCoro::Task<std::optional<Job>> findJob(JoblistBloc& jobs, const QString& filename, const std::set<qint64>& not_,
                                            QDateTime deadline) {
        // Polls the list once a second, as the home screen does.
        while (QDateTime::currentDateTime() < deadline.addSecs(30)) {
            jobs.onRefresh();
            co_await until([&] { return jobs.isIdle(); });
            // Without a list, or with an entry that has no info yet, the search simply goes on
            // with the next poll.
            if (jobs.jobs()) {
                for (const Job& job : *jobs.jobs()) {
                    if (job.info && job.info->filename == filename && !not_.contains(job.id)) {
                        // Returned as a copy, so the caller's job stays as it was when later
                        // refreshes bring a new list.
                        co_return job;
                    }
                }
            }
            co_await QCoro::sleepFor(1s);
        }
        co_return std::nullopt;
    }

    // Uploads, sets options, prints, copies and deletes the copy, waiting for the unit to be idle
    // after each step so that its exception state belongs to that step. An early return gives up
    // this round only; run() starts the next. The original stays in the list, where the audit
    // looks for it.
    QCoro::Task<> oneRound(UploadBloc& uploads, JoblistBloc& jobs, int number, int round, QDateTime deadline) {
        // Unique within the account because the round number only grows; findJob and the audit
        // both rely on that.
        const QString filename = u"load-%1-%2.pdf"_s.arg(number).arg(round);
        uploads.onUpload(onePagePdf(filename), filename);
        co_await until([&] { return uploads.isIdle(); });
        if (uploads.state()->isException) {
            // Left out of the accepted ones: had the service stored it all the same, the audit
            // would count one job too many.
            m_books.refusedUploads << filename;
            co_return;
        }
        m_books.acceptedUploads << filename;
        // GCC 12: see docs/logic_units.md, coroutine checklist (braced lists).
        std::set<qint64> skip;
        const auto job = co_await findJob(jobs, filename, skip, deadline);
        if (!job) {
            m_books.problems << u"upload %1 never became a job"_s.arg(filename);
            co_return;
        }
        // Kept, so that the print leaves the job in place; two copies double the price.
        JobOptions options = job->options.value_or(JobOptions::fresh());
        options.keep = true;
        options.copies = 2;
        jobs.onUpdateOptionsById(job->id, options);
        co_await until([&] { return jobs.isIdle(); });
        if (jobs.state()->isException) {
            m_books.problems << u"options of %1 refused: %2"_s.arg(job->id).arg(jobs.state()->toString());
            co_return;
        }
        // The job was fetched before the options changed, so the estimate needs a copy carrying
        // the new ones; with the old options it could differ from what the service charges.
        Job printed = *job;
        printed.options = options;
        // Spreads clients and rounds over the printers: client 4 in round 1 gives 5 % 3 = 2, the
        // third one.
        const QString device = kDevices[(number + round) % kDevices.size()];
        const qint64 price = printed.priceEstimation(QDateTime::currentDateTime());
        jobs.onPrintById(device, job->id);
        co_await until([&] { return jobs.isIdle(); });
        if (jobs.state()->isException) {
            // A refused print is an ordinary outcome, not a problem: it is counted and the round
            // goes on. It must leave no booking behind, as the audit expects bookings for the
            // recorded prints only.
            ++m_books.refusedPrints;
        } else {
            m_books.prints.push_back({job->id, price, device});
        }
        jobs.onCopyById(job->id, false);
        // The copy is looked up under the same file name, so without this the search would return
        // the original at once.
        skip.insert(job->id);
        const auto copy = co_await findJob(jobs, filename, skip, deadline);
        if (!copy) {
            m_books.problems << u"copy of %1 never showed up"_s.arg(job->id);
            co_return;
        }
        ++m_books.copies;
        // Brings the list back to one job per accepted upload. A copy left behind would make the
        // audit find two jobs of that name.
        jobs.onDeleteById(copy->id);
        co_await until([&] { return jobs.isIdle(); });
        if (jobs.state()->isException) {
            m_books.problems << u"delete of %1 refused"_s.arg(copy->id);
        } else {
            ++m_books.deletes;
        }
    }

    // Declared first because the environments below are built with it, and m_backend in turn with
    // m_environment; members are constructed in this order and destroyed in reverse. A manager per
    // client also keeps the clients from sharing one connection pool.
    QNetworkAccessManager m_network;
    BackendEnvironment m_environment;
    BackendEnvironment m_admin;
    QString m_adminKey;
    MeasuredBackend m_backend;
    ClientBooks m_books;
};

// Plain calls for the checks afterwards: the service's own view, not the units'.
class Auditor {
public:
    Auditor(const BackendEnvironment::Options& api, const BackendEnvironment::Options& admin, QString adminKey)
        : m_api(m_network, api)
        , m_admin(m_network, admin)
        , m_adminKey(std::move(adminKey)) {}

    // The flag picks base path and key header together. A status other than 200 and a body that is
    // not JSON both throw, which ends the whole audit; runAll catches it. Path and token are
    // references, so the call has to be awaited in the expression that makes them.
    QCoro::Task<nlohmann::json> get(bool admin, const QString& path, const QString& token = {}) {
        Backend& backend = admin ? static_cast<Backend&>(m_admin) : m_api;
        ApiRequest request(u"GET"_s, path, backend);
        if (admin) {
            request.setHeader(u"X-Admin-Key"_s, m_adminKey);
        } else {
            request.setHeader(u"X-Api-Key"_s, token);
        }
        const ApiResponse response = co_await backend.send(request, ConnectionMode::Persistent);
        if (response.statusCode() != 200) {
            throw std::runtime_error("GET " + path.toStdString() + " answered " +
                                     std::to_string(response.statusCode()));
        }
        co_return nlohmann::json::parse(response.bytes().cbegin(), response.bytes().cend());
    }

private:
    QNetworkAccessManager m_network;
    BackendEnvironment m_api;
    BackendEnvironment m_admin;
    QString m_adminKey;
};

// Nearest rank on a sorted copy: 200 values at 0.99 give 197.01 + 0.5, cut to index 197; 1.0 gives
// the largest. No values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// VmHWM is the highest resident size the process has reached so far, so one reading after the load
// is enough. The result is -1 without a pid, when the process is gone, or when the line is absent.
long residentPeakKb(const QString& pid) {
    QFile status(u"/proc/"_s + pid + u"/status"_s);
    if (pid.isEmpty() || !status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Compares each client's books with the service's and returns the number of differences. A
// difference is printed and the checks go on, so one run shows them all unless a request throws.
// The clients must have finished, or the two sides would still be moving.
QCoro::Task<int> audit(Auditor& auditor, std::vector<std::unique_ptr<Client>>& clients) {
    int faults = 0;
    const auto fault = [&](const QString& text) {
        ++faults;
        std::fprintf(stderr, "FAULT %s\n", qPrintable(text));
    };
    // Every printer's list, by owner.
    std::map<std::int64_t, std::vector<nlohmann::json>> printedBy;
    for (const QString& device : kDevices) {
        for (const auto& entry : co_await auditor.get(true, u"/admin/printers/"_s + device + u"/printed"_s)) {
            printedBy[entry.value("user_id", std::int64_t{0})].push_back(entry);
        }
    }
    for (const auto& client : clients) {
        const ClientBooks& books = client->books();
        for (const QString& problem : books.problems) {
            fault(books.name + u": "_s + problem);
        }
        // The client ended at registration or login; its problems are already counted and there is
        // no account to ask about.
        if (books.token.isEmpty()) {
            continue;
        }
        // The printers' lists name the owner by id, while the client knows only its name and
        // token.
        const auto user = co_await auditor.get(false, u"/user"_s, books.token);
        const std::int64_t userId = user.value("id", std::int64_t{0});
        // Accepted uploads: each exactly once in the list (copies were deleted again).
        const auto list = co_await auditor.get(false, u"/jobs"_s, books.token);
        std::map<QString, int> perName;
        for (const auto& job : list) {
            const auto& info = job.value("info", nlohmann::json::object());
            ++perName[QString::fromStdString(info.value("filename", std::string()))];
        }
        for (const QString& name : books.acceptedUploads) {
            // A name missing from the list reads as 0, an upload lost; 2 means a duplicate or a
            // copy left behind.
            if (perName[name] != 1) {
                fault(u"%1: upload %2 is %3 jobs"_s.arg(books.name, name).arg(perName[name]));
            }
        }
        // Catches what the check by name cannot: jobs under a name that was not accepted, or
        // without one.
        if (list.size() != std::size_t(books.acceptedUploads.size())) {
            fault(u"%1: %2 jobs for %3 accepted uploads"_s.arg(books.name)
                      .arg(list.size())
                      .arg(books.acceptedUploads.size()));
        }
        // Accepted prints: each on its printer's list once, at the price the client estimated.
        std::multiset<std::pair<qint64, qint64>> expected;
        qint64 expectedSum = 0;
        for (const Print& print : books.prints) {
            // A multiset, so that repetition counts: one expected (17, 12) against two printed
            // ones is a difference, which a plain set would hide.
            expected.insert({print.jobId, print.price});
            expectedSum += print.price;
        }
        std::multiset<std::pair<qint64, qint64>> printed;
        for (const auto& entry : printedBy[userId]) {
            printed.insert({entry.value("id", qint64{0}), entry.value("price", qint64{0})});
        }
        if (printed != expected) {
            fault(u"%1: %2 prints answered 202, %3 on the printers' lists (or prices differ)"_s.arg(books.name)
                      .arg(expected.size())
                      .arg(printed.size()));
        }
        // The journal: one booking per print at its price; the credit is its sum.
        const auto journal = co_await auditor.get(false, u"/journal"_s, books.token);
        qint64 sum = 0;
        qint64 printBookings = 0;
        int printCount = 0;
        for (const auto& entry : journal) {
            sum += entry.value("value", qint64{0});
            // Print bookings are told by the start of their description. Other entries, the top-up
            // among them, enter only the sum.
            if (entry.value("description", std::string()).starts_with("Druck: ")) {
                printBookings += entry.value("value", qint64{0});
                ++printCount;
            }
        }
        // Print bookings are negative, hence the sign change: two prints at 12 cents book -24,
        // which matches an expected 24, and after a top-up of 10000 the journal sums to 9976.
        if (printCount != int(books.prints.size()) || -printBookings != expectedSum) {
            fault(u"%1: %2 print bookings of %3 cents for %4 prints of %5 cents"_s.arg(books.name)
                      .arg(printCount)
                      .arg(-printBookings)
                      .arg(books.prints.size())
                      .arg(expectedSum));
        }
        const auto credit = co_await auditor.get(false, u"/journal/credit"_s, books.token);
        if (credit.get<qint64>() != sum) {
            fault(u"%1: credit %2, journal sums to %3"_s.arg(books.name).arg(credit.get<qint64>()).arg(sum));
        }
    }
    co_return faults;
}

QCoro::Task<int> runAll(const QCommandLineParser& args) {
    const BackendEnvironment::Options api{.host = args.value(u"host"_s), .caFile = args.value(u"ca"_s)};
    BackendEnvironment::Options admin = api;
    // Same host and CA, but the admin paths do not lie under the API's base path.
    admin.basePath = QString();
    const int clientCount = args.value(u"clients"_s).toInt();
    const int seconds = args.value(u"seconds"_s).toInt();

    // Declared before the clients, which refer to it, so it is destroyed after them. They share it
    // without a lock because their coroutines all run on the event loop's thread.
    WireLog log;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<Client>(i, api, admin, args.value(u"admin-key"_s), log));
    }
    Auditor auditor(api, admin, args.value(u"admin-key"_s));

    QElapsedTimer wall;
    wall.start();
    const QDateTime deadline = QDateTime::currentDateTime().addSecs(seconds);
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < clientCount; ++i) {
        // A QCoro task starts when it is called and runs to its first suspension, so every client
        // is under way before the first is awaited. Awaiting them in turn below therefore takes
        // only as long as the slowest.
        running.push_back(clients[i]->run(deadline, i));
    }
    for (auto& task : running) {
        co_await task;
    }
    const double elapsed = double(wall.elapsed()) / 1000.0;
    // Read before the audit, whose own requests would otherwise count towards the peak.
    const long peakKb = residentPeakKb(args.value(u"pid"_s));

    int requests = 0;
    int serverErrors = 0;
    for (const auto& [status, count] : log.statuses) {
        requests += count;
        // Failed exchanges weigh as much as 5xx answers. A 4xx is a refusal the clients handle
        // themselves and is no fault here.
        if (status >= 500 || status == 0) {
            serverErrors += count;
        }
    }
    int uploads = 0;
    int prints = 0;
    int refusedPrints = 0;
    int copies = 0;
    for (const auto& client : clients) {
        uploads += int(client->books().acceptedUploads.size());
        prints += int(client->books().prints.size());
        refusedPrints += client->books().refusedPrints;
        copies += client->books().copies;
    }
    int faults = 0;
    try {
        faults = co_await audit(auditor, clients);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAULT audit failed: %s\n", e.what());
        // An audit that broke off has returned no count, so one fault is set to keep the verdict
        // from reading "no loss".
        faults = 1;
    }
    faults += serverErrors;

    std::printf("clients %d, %.1f s\n", clientCount, elapsed);
    std::printf("requests %d, %.1f per second\n", requests, double(requests) / elapsed);
    std::printf("latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(log.latenciesMs, 0.5),
                percentile(log.latenciesMs, 0.99), percentile(log.latenciesMs, 1.0));
    std::printf("statuses:");
    for (const auto& [status, count] : log.statuses) {
        std::printf(" %d×%d", status, count);
    }
    std::printf("\naccepted uploads %d, prints %d (402: %d), copies %d\n", uploads, prints, refusedPrints, copies);
    std::printf("stand-in resident peak (VmHWM) %ld kB\n", peakKb);
    std::printf("%s: %d faults (5xx or failed exchanges: %d)\n", faults == 0 ? "no loss" : "LOSS", faults,
                serverErrors);
    co_return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({u"host"_s, u"The stand-in, host:port (loopback only)."_s, u"host"_s});
    args.addOption({u"ca"_s, u"Its CA file."_s, u"file"_s});
    args.addOption({u"admin-key"_s, u"Its admin key."_s, u"key"_s});
    args.addOption({u"pid"_s, u"Its process id, for the resident memory."_s, u"pid"_s});
    args.addOption({u"clients"_s, u"Clients at once (1 to 200)."_s, u"n"_s, u"50"_s});
    args.addOption({u"seconds"_s, u"How long they run (1 to 600)."_s, u"s"_s, u"60"_s});
    args.process(app);
    const QString host = args.value(u"host"_s);
    // Text that is not a number becomes 0 and so fails the range check below.
    const int clients = args.value(u"clients"_s).toInt();
    const int seconds = args.value(u"seconds"_s).toInt();
    // The colon is part of the comparison: without it a longer host name that merely begins with
    // localhost would pass.
    if (!(host.startsWith(u"localhost:"_s) || host.startsWith(u"127.0.0.1:"_s)) || clients < 1 || clients > 200 ||
        seconds < 1 || seconds > 600 || args.value(u"ca"_s).isEmpty()) {
        std::fprintf(stderr, "needs --host localhost:PORT, --ca FILE, --clients 1..200, --seconds 1..600\n");
        return 2;
    }
    // Stands if the event loop ends before the run has delivered a result; 0 and 1 come from
    // runAll, 2 from the check above.
    int result = 3;
    // Holds the task beyond the timer's callback, which returns as soon as the run first suspends.
    std::optional<QCoro::Task<>> whole;
    // Started from within the event loop, because exit() has no effect before exec() is running: a
    // run that ended at once would leave the loop waiting for good.
    QTimer::singleShot(0, &app, [&] {
        // The lambda takes parameters instead of capturing: captures live in the lambda object, a
        // temporary that is gone after the first suspension, while the parameters are kept in the
        // coroutine's frame and refer to variables of main.
        whole.emplace([](const QCommandLineParser& parsed, int& out) -> QCoro::Task<> {
            out = co_await runAll(parsed);
            QCoreApplication::exit(out);
        }(args, result));
    });
    app.exec();
    return result;
}
