#include "pdf_document_writer.h"

#include <QDateTime>
#include <stdexcept>

#include "page_setup.h"
#include "pdf_embedded_font.h"
#include "pdf_object_writer.h"

namespace quirevo::pdf {

namespace {

QByteArray reference(int number) {
    return QByteArray::number(number) + " 0 R";
}

QByteArray number(double value) {
    QByteArray out;
    appendNumber(out, value, 4);
    return out;
}

} // namespace

QByteArray writePdfDocument(const std::vector<QByteArray>& pages, const PdfFontSet& fonts,
                            const std::optional<QString>& outlineTitle) {
    if (pages.empty()) {
        throw std::runtime_error("a document without pages");
    }
    qsizetype size = 0;
    for (const QByteArray& page : pages) {
        size += page.size() + 200;
    }
    PdfObjectWriter out(size);
    const int catalog = out.reserve();
    const int info = out.reserve();
    const int tree = out.reserve();
    const int resources = out.reserve();
    std::vector<std::pair<int, const PdfFontSet::Font*>> fontObjects;
    for (const auto& [resource, font] : fonts.fonts()) {
        fontObjects.emplace_back(out.reserve(), font.get());
    }
    std::vector<int> pageObjects;
    for (size_t i = 0; i < pages.size(); ++i) {
        pageObjects.push_back(out.reserve());
        out.reserve(); // its content
    }
    const int outline = outlineTitle ? out.reserve() : 0;
    const int entry = outlineTitle ? out.reserve() : 0;

    QByteArray root = "<< /Type /Catalog /Pages " + reference(tree);
    if (outlineTitle) {
        root += " /Outlines " + reference(outline) + " /PageMode /UseOutlines";
    }
    out.object(catalog, root + " >>");
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toLatin1();
    out.object(info, "<< /Creator (Orbel Quirevo) /Producer (Orbel Quirevo) /CreationDate (D:" + now + "Z) >>");

    QByteArray kids = "<< /Type /Pages /Kids [";
    for (int page : pageObjects) {
        kids += reference(page) + ' ';
    }
    kids += "] /Count " + QByteArray::number(static_cast<qulonglong>(pages.size())) + " >>";
    out.object(tree, kids);

    QByteArray fontResources = "<< /Font <<";
    for (const auto& [object, font] : fontObjects) {
        fontResources += " /F" + QByteArray::number(font->resource) + ' ' + reference(object);
    }
    out.object(resources, fontResources + " >> >>");
    for (const auto& [object, font] : fontObjects) {
        writeEmbeddedFont(out, object, *font);
    }

    const QByteArray mediaBox = "[0 0 " + number(kPageWidth) + ' ' + number(kPageHeight) + ']';
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = pageObjects[i];
        out.object(page, "<< /Type /Page /Parent " + reference(tree) + " /MediaBox " + mediaBox + " /Resources " +
                             reference(resources) + " /Contents " + reference(page + 1) + " >>");
        out.stream(page + 1, "/Filter /FlateDecode", pages[i]);
    }

    if (outlineTitle) {
        out.object(outline,
                   "<< /Type /Outlines /First " + reference(entry) + " /Last " + reference(entry) + " /Count 1 >>");
        out.object(entry, "<< /Title " + pdfTextString(*outlineTitle) + " /Parent " + reference(outline) + " /Dest [" +
                              reference(pageObjects.front()) + " /XYZ " + number(kMargin) + ' ' +
                              number(kPageHeight - kMargin) + " null] >>");
    }
    return out.finish(catalog, info);
}

} // namespace quirevo::pdf
