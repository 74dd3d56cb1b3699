// The print list of the home screen with 5,000 jobs: how long the event loop stalls when a new
// result arrives (one changed job, as in scan mode once a second) and when the whole order turns,
// and how much memory the screen's list takes. The peer is the simple way: a QListWidget whose
// items are built anew from every result. Figures in docs/benchmarks.md.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <memory>

#include <benchmark/benchmark.h>

#include "blocs/theme_bloc.h"
#include "fake_clock.h"
#include "fake_db_store.h"
#include "pages/joblist/job_list_model.h"
#include "pages/joblist/job_texts.h"
#include "pages/joblist/joblist_slidable.h"
#include "pages/joblist/joblist_tile.h"

namespace {

using namespace quirevo;
using namespace Qt::StringLiterals;

constexpr int kJobs = 5000;

std::shared_ptr<JobList> makeJobs() {
    auto jobs = std::make_shared<JobList>();
    jobs->reserve(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        JobOptions options = JobOptions::fresh();
        options.copies = 1 + i % 3;
        options.keep = i % 7 == 0;
        options.color = i % 2 == 0;
        options.a3 = i % 13 == 0;
        jobs->append(Job{.id = 100000 + i,
                         .timestamp = 1700000000 + 37 * i,
                         .info = JobInfo{.filename = u"Übungsblatt-%1.pdf"_s.arg(i),
                                         .title = QString(),
                                         .pagecount = 1 + (i * 7) % 60,
                                         .colored = i % 3 == 0 ? 1 : 0},
                         .options = options});
    }
    return jobs;
}

// The list's resident memory: what the process holds more after the list was built and drawn.
qint64 residentKiB() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// Everything a result sets off until the window is drawn again.
double drawnAfter(QWidget& window, const std::function<void()>& change) {
    QElapsedTimer timer;
    timer.start();
    change();
    window.repaint();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Screen {
    test::FakeDBStore store;
    UnitPtr<ThemeBloc> theme = makeUnit<ThemeBloc>(store);
    test::FakeClock clock;
    QListView view;
    JobListModel model{clock};
    JoblistSlidable* slidable = nullptr;

    Screen() {
        view.setUniformItemSizes(true);
        view.setModel(&model);
        slidable = new JoblistSlidable(view, model, clock, TargetPlatform::Linux);
        view.setItemDelegate(new JoblistTile(model, *slidable, *theme, TargetPlatform::Linux, &view));
        view.resize(644, 570); // the list's part of a 900 x 700 window
        view.show();
    }
};

// One result per second for a minute, each with one job changed, then the whole list reversed.
void ModelAndDelegate(benchmark::State& state) {
    const qint64 before = residentKiB();
    auto screen = std::make_unique<Screen>();
    auto jobs = makeJobs();
    screen->model.setJobs(jobs);
    drawnAfter(screen->view, [] {});
    const qint64 after = residentKiB();
    double worst = 0;
    double reversal = 0;
    for (auto _ : state) {
        for (int second = 0; second < 60; ++second) {
            auto next = std::make_shared<JobList>(*jobs);
            (*next)[(second * 83) % kJobs].options->copies = 2 + second % 5;
            jobs = next;
            worst = std::max(worst, drawnAfter(screen->view, [&] { screen->model.setJobs(jobs); }));
        }
        auto reversed = std::make_shared<JobList>(jobs->rbegin(), jobs->rend());
        reversal = std::max(reversal, drawnAfter(screen->view, [&] { screen->model.setJobs(reversed); }));
    }
    state.counters["worst_result_ms"] = worst;
    state.counters["reversal_ms"] = reversal;
    state.counters["list_MiB"] = static_cast<double>(after - before) / 1024.0;
}

// The peer: a widget list filled anew from each result.
void ListWidgetRebuilt(benchmark::State& state) {
    const qint64 before = residentKiB();
    auto view = std::make_unique<QListWidget>();
    view->resize(644, 570);
    view->show();
    auto fill = [&](const JobList& jobs) {
        view->clear();
        for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
            auto* item = new QListWidgetItem(jobTitle(*job) + u"\n"_s + jobDateText(job->timestamp), view.get());
            item->setSizeHint(QSize(644, JoblistTile::kHeight));
        }
    };
    auto jobs = makeJobs();
    fill(*jobs);
    drawnAfter(*view, [] {});
    const qint64 after = residentKiB();
    double worst = 0;
    double reversal = 0;
    for (auto _ : state) {
        for (int second = 0; second < 60; ++second) {
            auto next = std::make_shared<JobList>(*jobs);
            (*next)[(second * 83) % kJobs].options->copies = 2 + second % 5;
            jobs = next;
            worst = std::max(worst, drawnAfter(*view, [&] { fill(*jobs); }));
        }
        const JobList reversed(jobs->rbegin(), jobs->rend());
        reversal = std::max(reversal, drawnAfter(*view, [&] { fill(reversed); }));
    }
    state.counters["worst_result_ms"] = worst;
    state.counters["reversal_ms"] = reversal;
    state.counters["list_MiB"] = static_cast<double>(after - before) / 1024.0;
}

BENCHMARK(ModelAndDelegate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ListWidgetRebuilt)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    // Fonts, styles and glyph caches are loaded once per process: not the list's memory.
    {
        Screen warmUp;
        auto few = std::make_shared<JobList>(makeJobs()->mid(0, 20));
        warmUp.model.setJobs(few);
        drawnAfter(warmUp.view, [] {});
        QListWidget peer;
        peer.addItem(u"x"_s);
        peer.show();
        drawnAfter(peer, [] {});
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
