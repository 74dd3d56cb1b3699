// Opening the job details of a job with four previews: the longest stall of the event loop from
// opening the screen until the previews are drawn. The previews are the stand-in service's own
// JPEG pages (fetched once through the logic units); the screen then gets them from a service
// that answers at once, so that the figures are the screen's work alone. The peer decodes and
// blurs the same previews on the user-interface thread. Figures in docs/benchmarks.md.
//   QUIREVO_BACKEND_FIXTURE_DIR=DIR jobdetails_benchmark [RUNS]   (benchmarks/jobdetails/run.sh)

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app_settings.h"
#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "blocs/camera_bloc.h"
#include "blocs/locale_bloc.h"
#include "blocs/theme_bloc.h"
#include "common/clock.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "joblist/joblist_bloc.h"
#include "pages/jobdetails/jobdetails_page.h"
#include "pages/jobdetails/preview_decoding.h"
#include "pages/jobdetails/preview_grid.h"
#include "pages/joblist/joblist_page.h"
#include "platform/plugin_registry.h"
#include "preview/preview_bloc.h"
#include "routing_backend.h"
#include "session.h"
#include "stand_in_service.h"
#include "upload/upload_bloc.h"
#include "widgets/navigator.h"

namespace {

using namespace quirevo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A four-page A4 document with a coloured drawing on every page.
QByteArray fourPages() {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
    for (int page = 0; page < 4; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.fillRect(QRect(600, 600, 6000, 3000), colours[page]);
        painter.setFont(QFont(u"Sans"_s, 48));
        painter.drawText(QRect(600, 4000, 8000, 2000), Qt::AlignLeft, u"Seite %1"_s.arg(page + 1));
    }
    painter.end();
    return pdf;
}

template <typename Condition>
bool waitFor(Condition condition) {
    return QTest::qWaitFor(condition, 30000);
}

// The four previews of a freshly uploaded document, as the stand-in renders them.
std::optional<std::pair<Job, QList<QByteArray>>> fetchFromStandIn(const test::StandInService& service) {
    QNetworkAccessManager client;
    BackendEnvironment environment(client, BackendEnvironment::Options{service.host, service.caFile});
    auto auth = makeUnit<AuthBloc>(environment, Clock::system());
    auth->onLogin(u"demo"_s, u"demo1234"_s, false);
    if (!waitFor([&] { return auth->state()->isAuthorized; })) {
        return std::nullopt;
    }
    const QString token = auth->state()->token.value_or(QString());
    auto uploads = makeUnit<UploadBloc>(environment);
    uploads->onStart(token);
    const QString name = u"vorschau-%1.pdf"_s.arg(QDateTime::currentMSecsSinceEpoch());
    uploads->onUpload(fourPages(), name);
    auto jobs = makeUnit<JoblistBloc>(environment);
    jobs->onStart(token);
    std::optional<Job> job;
    for (int attempt = 0; attempt < 100 && !job; ++attempt) {
        QTest::qWait(200);
        jobs->onRefresh();
        waitFor([&] { return jobs->isIdle(); });
        for (const Job& j : *jobs->jobs()) {
            if (j.info && j.info->filename == name) {
                job = j;
            }
        }
    }
    if (!job) {
        return std::nullopt;
    }
    auto previews = makeUnit<PreviewBloc>(environment, Clock::system());
    previews->onStart(token);
    previews->onGetPreview(*job);
    if (!waitFor([&] { return previews->state()->isResult && !previews->state()->value->isEmpty(); })) {
        return std::nullopt;
    }
    return std::make_pair(*job, previews->state()->value->first().previews);
}

// Runs the event loop until `done` holds and returns the longest gap between two turns of it, in
// ms. A plain QEventLoop: QTest::qWaitFor sleeps between its rounds, which would count as stalls.
template <typename Done>
double longestStall(Done done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QEventLoop loop;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (done()) {
            // The drawing that follows the last state still counts.
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    turns.start();
    loop.exec();
    return double(longest) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    const std::optional<test::StandInService> service = test::StandInService::locate();
    if (!service) {
        std::fprintf(stderr, "no stand-in service: set QUIREVO_BACKEND_FIXTURE_DIR (benchmarks/jobdetails/run.sh)\n");
        return 1;
    }
    const auto fetched = fetchFromStandIn(*service);
    if (!fetched || fetched->second.size() != 4) {
        std::fprintf(stderr, "the stand-in gave no four previews\n");
        return 1;
    }
    const auto& [job, previews] = *fetched;
    qint64 bytes = 0;
    for (const QByteArray& preview : previews) {
        bytes += preview.size();
    }
    std::printf("previews: 4 JPEG pages, %lld bytes together, first %dx%d\n", static_cast<long long>(bytes),
                imageSize(previews[0]).value_or(QSize()).width(), imageSize(previews[0]).value_or(QSize()).height());

    // The job as the stand-in has it, with four pages per sheet in colour.
    Job shown = job;
    JobOptions options = shown.options.value_or(JobOptions::fresh());
    options.nup = 4;
    options.color = true;
    shown.options = options;
    const nlohmann::ordered_json map = shown.toMap(QDateTime::currentDateTime());
    const QByteArray jobs = QByteArray::fromStdString("[" + map.dump() + "]");

    std::vector<double> screen;
    std::vector<double> construction;
    for (int run = 0; run < runs; ++run) {
        test::RoutingBackend backend;
        backend.on(u"GET"_s, u"/jobs"_s, 200, jobs);
        for (int page = 0; page < 4; ++page) {
            backend.on(u"GET"_s, u"/jobs/%1/preview/%2"_s.arg(shown.id).arg(page), 200, previews[page]);
        }
        test::FakeClock clock;
        test::FakeDBStore store;
        AppSettings settings;
        PluginRegistry plugins;
        auto theme = makeUnit<ThemeBloc>(store);
        auto camera = makeUnit<CameraBloc>(store);
        auto locale = makeUnit<LocaleBloc>(QStringList{u"de"_s});
        AppScope scope{settings, TargetPlatform::Linux, plugins, DBStoreProvider(store), *theme, *camera, *locale,
                       clock};
        Session session(scope, clock, &backend);
        session.units().joblist.onRefresh();
        waitFor([&] { return session.units().joblist.state()->isResult; });
        QMainWindow window;
        auto* navigator = new Navigator;
        // As in the program, the details open over the home screen.
        navigator->push(new JoblistPage(scope, session.units()));
        window.setCentralWidget(navigator);
        window.resize(1000, 760);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "the window did not show\n");
            return 1;
        }
        const Job opened = session.units().joblist.state()->value->first();
        PreviewGrid* grid = nullptr;
        screen.push_back(longestStall([&] {
            if (!grid) {
                QElapsedTimer build;
                build.start();
                auto* page = new JobdetailsPage(scope, session.units(), opened);
                navigator->push(page);
                grid = page->findChild<PreviewGrid*>();
                construction.push_back(double(build.nsecsElapsed()) / 1e6);
            }
            return grid->isShowingPages();
        }));
    }

    std::printf("of which building the screen: median %.1f ms\n", median(construction));
    std::vector<double> onUiThread;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const DecodedPreviews decoded = decodePreviews(previews);
        onUiThread.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The first opening also loads what later ones find ready (the JPEG reader, widget styles).
    std::printf("first opening, longest event-loop stall: %.1f ms\n", screen.front());
    screen.erase(screen.begin());
    std::printf("later openings, longest event-loop stall: median %.1f ms, worst %.1f ms (%d runs)\n", median(screen),
                *std::max_element(screen.begin(), screen.end()), runs - 1);
    std::printf("peer, decoding and blurring on the user-interface thread: median %.1f ms, worst %.1f ms\n",
                median(onUiThread), *std::max_element(onUiThread.begin(), onUiThread.end()));
    return 0;
}
