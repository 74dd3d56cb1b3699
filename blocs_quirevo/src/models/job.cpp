#include "job.h"

#include <QVarLengthArray>
#include <limits>

#include "common/json_text.h"
#include "common/saturating.h"
#include "job_reading.h"

namespace quirevo {

namespace {

// Whole numbers only ("7", " 7 "); anything else, including an empty piece, is absent.
std::optional<qint64> wholeNumber(QStringView piece) {
    piece = piece.trimmed();
    if (piece.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar ch : piece) {
        if (ch < u'0' || ch > u'9') {
            return std::nullopt;
        }
    }
    qint64 n = 0;
    for (const QChar ch : piece) {
        if (n > (std::numeric_limits<qint64>::max() - (ch.unicode() - u'0')) / 10) {
            return std::nullopt; // beyond 64 bits
        }
        n = n * 10 + (ch.unicode() - u'0');
    }
    return n;
}

bool isDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

// Where the exclusion that starts with the '!' at `at` ends, the longest text of the form
// !D(D|-D|,D)* with D a run of digits; `at` itself when no digit follows.
qsizetype exclusionEnd(QStringView text, qsizetype at) {
    const auto digitsFrom = [text](qsizetype i) {
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i;
    };
    qsizetype end = digitsFrom(at + 1);
    if (end == at + 1) {
        return at;
    }
    for (;;) {
        const qsizetype next = end < text.size() && (text[end] == u'-' || text[end] == u',') ? end + 1 : end;
        const qsizetype digitsEnd = digitsFrom(next);
        if (digitsEnd == next) {
            return end;
        }
        end = digitsEnd;
    }
}

// x / n rounded up; division truncates towards zero, which already rounds negative x up.
qint64 ceilDiv(qint64 x, qint64 n) {
    return x / n + (x % n > 0 ? 1 : 0);
}

// Counts and prices stop at the ends of qint64: a range such as "0-9223372036854775807", or
// 2^31 pages times 2^31 copies, gives the largest count, never a negative one.
using saturating::minus;
using saturating::plus;
using saturating::times;

} // namespace

QDateTime priceChangeTime() {
    return QDateTime(QDate(2022, 4, 1), QTime(0, 0), Qt::LocalTime);
}

int blackWhiteBasePrice(const QDateTime& now) {
    // Compared field by field: QDateTime's own comparison asks the time zone database every time,
    // which costs more than the whole estimate when a list of thousands is priced.
    const auto priceAt = [](const QDateTime& local) {
        const QDate day = local.date();
        static const QDate changeDay(2022, 4, 1);
        const bool after = day > changeDay || (day == changeDay && local.time() > QTime(0, 0));
        return after ? 10 : 5;
    };
    return now.timeSpec() == Qt::LocalTime ? priceAt(now) : priceAt(now.toLocalTime());
}

qint64 pageRangeCount(const QString& range, qint64 pagecount) {
    if (range.isEmpty()) {
        return pagecount;
    }
    // Read by hand, in place, without copies or lists: the job list screen prices thousands of
    // jobs, and a regular expression and lists for each took longer than reading them.
    QStringView rest = range;
    QVarLengthArray<QChar, 64> kept;
    // "!3" and "!4-7,9" exclude pages; they count nothing, and what is left counts as if they were
    // not there ("1-!3" is "1-"). A text that is not UTF-16 (half a surrogate pair) has no
    // exclusions: the rule was written as a regular expression, which matches nothing in one.
    if (range.contains(u'!') && QStringView(range).isValidUtf16()) {
        for (qsizetype i = 0; i < range.size();) {
            const qsizetype end = range[i] == u'!' ? exclusionEnd(range, i) : i;
            if (end > i) {
                i = end;
                continue;
            }
            kept.append(range[i++]);
        }
        rest = QStringView(kept.constData(), kept.size());
    }
    // Parts between commas: a page, or pieces between dashes each two of which span pages.
    qint64 sum = 0;
    qsizetype pieceStart = 0;
    std::optional<QStringView> lowerPiece; // the piece before the last dash of this part
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        const char16_t ch = i < rest.size() ? rest[i].unicode() : u',';
        if (ch != u',' && ch != u'-') {
            continue;
        }
        const QStringView piece = rest.sliced(pieceStart, i - pieceStart);
        pieceStart = i + 1;
        if (lowerPiece) {
            // An open end reaches to the document's edge: "5-" to the last page, "-3" from the first.
            const qint64 lower = wholeNumber(*lowerPiece).value_or(1);
            const qint64 upper = wholeNumber(piece).value_or(pagecount);
            sum = plus(sum, plus(minus(upper, lower), 1));
        } else if (ch == u',') {
            sum = plus(sum, wholeNumber(piece) ? 1 : 0);
        }
        lowerPiece = ch == u'-' ? std::optional<QStringView>(piece) : std::nullopt;
    }
    return sum;
}

Job Job::fromMap(const nlohmann::json& map) {
    return reading::job<NlohmannAccess>(&map);
}

nlohmann::ordered_json Job::toMap(const QDateTime& now) const {
    return nlohmann::ordered_json{
        {"id", id},
        {"timestamp", timestamp},
        {"info", info ? info->toMap() : nlohmann::ordered_json()},
        {"options", options ? options->toMap() : nlohmann::ordered_json()},
        {"estimation", priceEstimation(now)},
    };
}

QString Job::toString(const QDateTime& now) const {
    return jsonText(toMap(now));
}

qint64 Job::pageRangeCount() const {
    const qint64 pagecount = info ? info->pagecount.value_or(0) : 0;
    return quirevo::pageRangeCount(options ? options->range.value_or(QString()) : QString(), pagecount);
}

qint64 Job::priceEstimation(const QDateTime& now) const {
    if (!info) {
        return 0; // nothing known about the document
    }
    // Empty options are priced as a fresh record: black and white, A4, one copy, all pages.
    static const JobOptions fresh = JobOptions::fresh();
    const JobOptions& o = options ? *options : fresh;
    const qint64 base = blackWhiteBasePrice(now);

    qint64 total = info->pagecount.value_or(0);
    qint64 colour = info->colored.value_or(0);
    qint64 blackWhite = minus(total, colour);
    // Not copied: a copy counts a reference up and down in the text's memory, for every job.
    if (o.range && !o.range->isEmpty()) {
        total = quirevo::pageRangeCount(*o.range, total);
        if (colour > total) {
            colour = total;
            blackWhite = 0;
        } else {
            blackWhite = minus(total, colour);
        }
    }

    const bool a3 = o.a3.value_or(false);
    const qint64 blackWhiteUnit = a3 ? 2 * base : base;
    const qint64 colourUnit = a3 ? 40 : 20;

    if (!o.color.value_or(false)) {
        blackWhite = total;
        colour = 0;
    }

    const int nup = o.nup.value_or(1);
    if (nup == 2 || nup == 4) {
        if (total <= nup) {
            blackWhite = colour > 0 ? 0 : 1;
            colour = colour > 0 ? 1 : 0;
        } else if (colour > 0) {
            // With at least as many colour pages as sheets, every sheet is taken to carry colour.
            const qint64 sheets = ceilDiv(total, nup);
            if (sheets <= colour) {
                colour = sheets;
                blackWhite = 0;
            } else {
                colour = ceilDiv(colour, nup);
                blackWhite = ceilDiv(blackWhite, nup);
            }
        } else {
            blackWhite = ceilDiv(blackWhite, nup);
        }
    }

    const qint64 copies = o.copies.value_or(1);
    return plus(times(times(blackWhite, blackWhiteUnit), copies), times(times(colour, copies), colourUnit));
}

} // namespace quirevo
