/*
 * Renders each job list event as text. Where a job reference is optional, an absent id or index is
 * written as null instead of being left out, and the free toString() picks the form of whichever
 * event the variant holds.
 */
#include "joblist_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// An optional<int> index converts to optional<qint64> on the way in, so one helper serves both
// fields.
TextMap& optionalNumber(TextMap& map, QStringView key, const std::optional<qint64>& value) {
    return value ? map.number(key, *value) : map.null(key);
}

} // namespace

QString InitJobs::toString() const {
    return TextMap().masked(u"token", token).toString();
}

QString RefreshJobs::toString() const {
    return u"RefreshJobs"_s;
}

QString DeleteJob::toString() const {
    TextMap map;
    optionalNumber(map, u"id", id);
    optionalNumber(map, u"index", index);
    return map.toString();
}

QString DeleteAllJobs::toString() const {
    return u"DeleteAllJobs"_s;
}

QString PrintJob::toString() const {
    TextMap map;
    map.text(u"deviceId", deviceId);
    optionalNumber(map, u"id", id);
    optionalNumber(map, u"index", index);
    // Both branches must have the same type, hence the explicit std::optional<QString>.
    return map.text(u"options", options ? std::optional<QString>(options->toString()) : std::nullopt).toString();
}

QString CopyJob::toString() const {
    return TextMap().number(u"id", id).flag(u"image", image).toString();
}

QString UpdateOptions::toString() const {
    TextMap map;
    map.text(u"options", options.toString());
    optionalNumber(map, u"id", id);
    optionalNumber(map, u"index", index);
    return map.toString();
}

// An event type without its own toString() fails to compile here.
QString toString(const JoblistEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
