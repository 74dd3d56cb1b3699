// GET "/jobs" with 5,000 jobs: our reader (parse, build every Job, price every job) against
// simdjson parsing the same bytes and nothing else. Figures in docs/benchmarks.md.

#include <QDateTime>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "models/job.h"
#include "models/job_list_reader.h"

namespace {

using quirevo::Job;
using quirevo::JobList;

constexpr int kJobs = 5000;

// A varied list as the backend sends it: every option, ranges, umlauts.
QByteArray jobListBody() {
    // Built once and shared, so every benchmark reads identical bytes and their throughputs can be
    // compared.
    static const QByteArray body = [] {
        std::string json = "[";
        for (int i = 0; i < kJobs; ++i) {
            // Page counts run through 1 to 60, and the coloured pages stay below the page count:
            // job 9 has 1 + 63 % 60 = 4 pages, of which 9 % 4 = 1 is coloured.
            const int pages = 1 + (i * 7) % 60;
            const int colored = (i % 3 == 0) ? (i % pages) : 0;
            // The first range wins where both conditions hold, as for job 170. It can also reach
            // past the end of the document: job 60 has a single page.
            const char* range = (i % 10 == 0) ? "1,4-7,10" : (i % 17 == 0) ? "2-,!3" : "";
            json += (i ? ",{" : "{");
            json += "\"id\":" + std::to_string(100000 + i) + ",\"timestamp\":" + std::to_string(1700000000 + 37 * i);
            json += ",\"info\":{\"filename\":\"Übungsblatt-" + std::to_string(i) + ".pdf\",\"title\":\"Blatt " +
                    std::to_string(i) + "\",\"pagecount\":" + std::to_string(pages) +
                    ",\"colored\":" + std::to_string(colored) + ",\"a3\":" + (i % 11 == 0 ? "true" : "false") +
                    ",\"landscape\":" + (i % 5 == 0 ? "true" : "false") + "}";
            json += ",\"options\":{\"color\":" + std::string(i % 2 ? "true" : "false") +
                    ",\"duplex\":" + std::to_string(i % 3) + ",\"copies\":" + std::to_string(1 + i % 4) +
                    ",\"collate\":false,\"a3\":" + (i % 13 == 0 ? "true" : "false") + ",\"range\":\"" + range +
                    "\",\"nup\":" +
                    std::to_string(i % 4 == 0   ? 4
                                   : i % 4 == 1 ? 2
                                                : 1) +
                    ",\"nuppageorder\":" + std::to_string(i % 4) + ",\"keep\":" + (i % 7 == 0 ? "true" : "false") +
                    ",\"bypass\":false,\"displayname\":\"\"}";
            json += "}";
        }
        json += "]";
        return QByteArray::fromStdString(json); // no spare room: the reader pays for its padded copy
    }();
    return body;
}

// A fixed time, so that the prices cannot depend on when the benchmark runs.
const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0));

void ParseBuildAndPrice(benchmark::State& state) {
    const QByteArray body = jobListBody();
    // One reader serves all iterations, so its construction is not timed. The job list is created
    // and destroyed inside the loop, so freeing it does count.
    quirevo::JobListReader reader;
    for (auto _ : state) {
        const JobList jobs = reader.read(body);
        qint64 total = 0;
        for (const Job& job : jobs) {
            total += job.priceEstimation(kNow);
        }
        // Without a use of the sum the compiler could drop the pricing.
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void SimdjsonParseOnly(benchmark::State& state) {
    const QByteArray body = jobListBody();
    // simdjson needs spare bytes behind its input. This padded copy is made once outside the loop,
    // so the timing is of parsing alone.
    const simdjson::padded_string padded(body.constData(), static_cast<std::size_t>(body.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // get() returns an error code, and non-zero means failure. SkipWithError does not leave
        // the loop by itself, hence the break.
        if (parser.parse(padded).get(root)) {
            state.SkipWithError("simdjson refused the list");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

// For the record: the general JSON library the other readers use, on the same job rules.
void NlohmannParseAndBuild(benchmark::State& state) {
    const QByteArray body = jobListBody();
    for (auto _ : state) {
        // Builds a general tree first and then each Job from it. No job is priced here, so
        // compared with ParseBuildAndPrice this figure leaves out one step.
        const auto json = nlohmann::json::parse(body.cbegin(), body.cend());
        JobList jobs;
        jobs.reserve(static_cast<qsizetype>(json.size()));
        for (const auto& element : json) {
            jobs.append(Job::fromMap(element));
        }
        benchmark::DoNotOptimize(jobs);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

// A poll that brings the answer before it again (the list unit keeps the list it read): what
// telling the two answers apart costs, against reading the answer anew above.
void UnchangedAnswer(benchmark::State& state) {
    const QByteArray before = jobListBody();
    const QByteArray again(before.constData(), before.size()); // as a new reply holds it: other memory
    for (auto _ : state) {
        benchmark::DoNotOptimize(before == again);
    }
}

BENCHMARK(SimdjsonParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(UnchangedAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseBuildAndPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParseAndBuild)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
