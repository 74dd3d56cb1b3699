/*
 * Prints a document by its size in bytes, id and name.
 */
#include "pdf_file.h"

#include "common/text_form.h"

namespace quirevo {

QString PdfFile::toString() const {
    return TextMap().number(u"file.length)", file.size()).number(u"id", id).text(u"name", name).toString();
}

} // namespace quirevo
