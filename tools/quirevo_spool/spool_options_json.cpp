/*
 * Reduces a job's free-form options to the handful of values the options file holds. Lookups share
 * one helper, so the readers compare lower-case literals and see an empty option as absent. Where
 * two options can answer the same question, the first one present decides, even with an unknown
 * value. Missing or odd input ends in a default, not an error.
 */
#include "spool_options_json.h"

#include <QStringList>
#include <algorithm>
#include <optional>

#include "document_name.h"

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

// `name` must be in lower case like the keys of the hash; only the value is lowered here.
std::optional<QString> option(const PrintJob& job, const QString& name) {
    const auto found = job.options.constFind(name);
    if (found == job.options.cend() || found->isEmpty()) {
        return std::nullopt;
    }
    return found->toLower();
}

bool color(const PrintJob& job) {
    // The queue's own option wins over the generic one, which the scheduler maps onto it.
    if (const auto model = option(job, u"colormodel"_s)) {
        static const QStringList gray{u"gray"_s, u"grey"_s, u"black"_s, u"kgray"_s, u"mono"_s, u"monochrome"_s};
        // A value outside the list, such as "rgb", counts as colour. "Gray" gives false even
        // beside print-color-mode=color.
        return !gray.contains(*model);
    }
    if (const auto mode = option(job, u"print-color-mode"_s)) {
        return *mode == u"color"_s || *mode == u"auto"_s;
    }
    return false;
}

int duplex(const PrintJob& job) {
    if (const auto sides = option(job, u"sides"_s)) {
        if (*sides == u"two-sided-long-edge"_s) {
            return 1;
        }
        if (*sides == u"two-sided-short-edge"_s) {
            return 2;
        }
        // An unknown value of sides also means one-sided; duplex is not consulted.
        return 0;
    }
    if (const auto duplexing = option(job, u"duplex"_s)) {
        if (*duplexing == u"duplexnotumble"_s) {
            return 1;
        }
        if (*duplexing == u"duplextumble"_s) {
            return 2;
        }
    }
    return 0;
}

// "A3", "iso_a3_297x420mm" or a list such as "A3,Plain,Tray1".
bool isA3(const QString& media) {
    const QStringList parts = media.split(u',', Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        const QString size = part.trimmed();
        // Whole names only: "a3,plain" matches, "a3plus" does not.
        return size == u"a3"_s || size.startsWith(u"iso_a3_"_s);
    });
}

bool a3(const PrintJob& job) {
    if (const auto media = option(job, u"media"_s)) {
        return isA3(*media);
    }
    if (const auto size = option(job, u"pagesize"_s)) {
        return isA3(*size);
    }
    return false;
}

} // namespace

QJsonObject spoolOptionsJson(const PrintJob& job, const QDateTime& now) {
    QString filename = documentName(job.title);
    if (filename.isEmpty()) {
        filename = u"document_"_s + now.toLocalTime().toString(Qt::ISODateWithMs);
    }
    // Copies are forced into range: 0 becomes 1, 1200 becomes 999.
    return QJsonObject{
        {u"filename"_s, filename},
        {u"color"_s, color(job)},
        {u"duplex"_s, duplex(job)},
        {u"a3"_s, a3(job)},
        {u"copies"_s, std::clamp(job.copies, 1, kMaxCopies)},
    };
}

} // namespace quirevo::spool
