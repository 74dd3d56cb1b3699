/*
 * Writes each upload event as text for display, masking the token and giving a document by its
 * size instead of its bytes.
 */
#include "upload_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// An absent flag stays nullopt, so it remains distinct from an explicit false.
std::optional<QString> flagText(const std::optional<bool>& v) {
    return v ? std::optional<QString>(*v ? u"true"_s : u"false"_s) : std::nullopt;
}

std::optional<QString> numberText(const std::optional<int>& v) {
    return v ? std::optional<QString>(QString::number(*v)) : std::nullopt;
}

} // namespace

QString InitUploads::toString() const {
    return TextMap().masked(u"token", token).toString();
}

QString RefreshUploads::toString() const {
    return u"RefreshUploads"_s;
}

QString UploadFile::toString() const {
    return TextMap()
        .number(u"data", data.size())
        .text(u"color", flagText(color))
        .text(u"a3", flagText(a3))
        .text(u"duplex", numberText(duplex))
        .text(u"copies", numberText(copies))
        .text(u"filename", filename)
        .toString();
}

// Compiles only while each alternative of UploadEvent has its own toString, since the lambda is
// instantiated for all of them.
QString toString(const UploadEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
