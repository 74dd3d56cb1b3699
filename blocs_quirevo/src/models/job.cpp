#include "job.h"

#include <QRegularExpression>
#include <limits>

#include "common/json_text.h"
#include "common/saturating.h"
#include "job_reading.h"

namespace quirevo {

using namespace Qt::StringLiterals;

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
    bool ok = false;
    const qint64 n = piece.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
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
    const QDateTime local = now.timeSpec() == Qt::LocalTime ? now : now.toLocalTime();
    const QDate day = local.date();
    static const QDate changeDay(2022, 4, 1);
    const bool after = day > changeDay || (day == changeDay && local.time() > QTime(0, 0));
    return after ? 10 : 5;
}

qint64 pageRangeCount(const QString& range, qint64 pagecount) {
    if (range.isEmpty()) {
        return pagecount;
    }
    QString rest = range;
    if (rest.contains(u'!')) {
        // "!3" and "!4-7,9" exclude pages; they count nothing.
        static const QRegularExpression excluded(u"![0-9]+(?:[-,]?[0-9]+)*"_s);
        rest.remove(excluded);
    }
    qint64 sum = 0;
    for (const QStringView part : QStringView(rest).split(u',')) {
        if (!part.contains(u'-')) {
            sum = plus(sum, wholeNumber(part) ? 1 : 0);
            continue;
        }
        const QList<QStringView> pieces = part.split(u'-');
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            // An open end reaches to the document's edge: "5-" to the last page, "-3" from the first.
            const qint64 lower = wholeNumber(pieces[i]).value_or(1);
            const qint64 upper = wholeNumber(pieces[i + 1]).value_or(pagecount);
            sum = plus(sum, plus(minus(upper, lower), 1));
        }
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
    const QString range = o.range.value_or(QString());
    if (!range.isEmpty()) {
        total = quirevo::pageRangeCount(range, total);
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
