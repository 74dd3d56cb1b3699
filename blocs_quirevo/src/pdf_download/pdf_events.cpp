/*
 * Builds the log text of the events; std::visit picks the toString of whichever alternative the
 * variant holds.
 */
#include "pdf_events.h"

#include "common/text_form.h"

namespace quirevo {

QString InitPdf::toString() const {
    return TextMap().masked(u"token", token).toString();
}

QString GetPdf::toString() const {
    return TextMap().number(u"id", id).toString();
}

QString toString(const PdfEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
