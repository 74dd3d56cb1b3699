/*
 * Supplies the state's default value and its log text.
 */
#include "pdf_state.h"

#include "common/text_form.h"

namespace quirevo {

PdfState::PdfState() {
    // Made once, at the first construction, and shared by later states; the list is const, so no
    // state can change it for another.
    static const auto empty = std::make_shared<const PdfFileList>();
    value = empty;
}

QString PdfState::toString() const {
    QStringList pdfs;
    if (value) {
        for (const PdfFile& pdf : *value) {
            pdfs.append(pdf.toString());
        }
    }
    return TextMap()
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isResult", isResult)
        .flag(u"isException", isException)
        .text(u"pdfs", listText(pdfs))
        .text(u"error", errorText())
        .toString();
}

} // namespace quirevo
