// Page ranges and price estimates of any range text and any counts the job's fields can hold.
#include <QTimeZone>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_input.h"
#include "models/job.h"

using namespace quirevo;

namespace {

// The value is an argument and so is drawn before the coin toss. Its bytes are consumed even when
// the result is empty, which keeps the later fields at the same place in the input.
template <typename T>
std::optional<T> maybe(FuzzedDataProvider& in, T value) {
    return in.ConsumeBool() ? std::optional<T>(value) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Job job;
    JobInfo info;
    info.pagecount = maybe(in, in.ConsumeIntegral<int>());
    info.colored = maybe(in, in.ConsumeIntegral<int>());
    JobOptions options;
    options.color = maybe(in, in.ConsumeBool());
    options.a3 = maybe(in, in.ConsumeBool());
    options.copies = maybe(in, in.ConsumeIntegral<int>());
    // Three of the four choices are fixed layouts, and the fourth is an arbitrary int that may be
    // zero or negative.
    options.nup = maybe(in, in.PickValueInArray({1, 2, 4, in.ConsumeIntegral<int>()}));
    const bool withInfo = in.ConsumeBool();
    const bool withOptions = in.ConsumeBool();
    // The time comes from the input instead of the clock, so a finding can be repeated.
    const QDateTime now =
        QDateTime::fromSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(0, 4102444800LL), QTimeZone::utc());
    const std::string range = in.ConsumeRemainingBytesAsString();
    // Set in every run, which the dereference of options.range below relies on.
    options.range = QString::fromUtf8(range.data(), static_cast<qsizetype>(range.size()));
    if (withInfo) {
        job.info = info;
    }
    if (withOptions) {
        job.options = options;
    }
    (void)pageRangeCount(*options.range, info.pagecount.value_or(0));
    (void)job.pageRangeCount();
    (void)job.priceEstimation(now);
    (void)job.toString(now);
    return 0;
}
