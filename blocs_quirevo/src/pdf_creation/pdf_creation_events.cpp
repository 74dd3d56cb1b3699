/*
 * Gives each event a short text form; the overload for the variant visits it and calls the held
 * event's own toString(). Text and CSV are cut to 32 characters and an image is shown by its byte
 * count, so large contents stay out of the output.
 */
#include "pdf_creation_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// The first `count` characters; a character outside the BMP counts once and is never cut in two.
QString firstCharacters(const QString& text, qsizetype count) {
    qsizetype end = 0;
    for (qsizetype taken = 0; end < text.size() && taken < count; ++taken) {
        // With count 2 and an emoji followed by "ab", end goes 0, 2, 3, so three UTF-16 units are
        // kept. An unpaired surrogate advances by one.
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    }
    return text.left(end);
}

QString flagText(bool value) {
    return value ? u"true"_s : u"false"_s;
}

} // namespace

QString CreateFromText::toString() const {
    return u"[CreateFromText center:"_s + flagText(center) + u" \""_s + firstCharacters(text, 32) + u"[...]\"]"_s;
}

QString CreateFromImage::toString() const {
    return u"[CreateFromImage center:"_s + flagText(center) + u' ' + QString::number(bytes.size()) + u']';
}

QString CreateFromCsv::toString() const {
    return u"[CreateFromCsv with titles: "_s + listText(titles) + u" \""_s + firstCharacters(csv, 32) + u"\"]"_s;
}

QString toString(const PdfCreationEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
