#include "pdf_document_writer.h"

#include <QDateTime>
#include <iterator>
#include <stdexcept>

#include "page_setup.h"
#include "pdf_embedded_font.h"
#include "pdf_object_writer.h"

namespace quirevo::pdf {

namespace {

void writePageTree(PdfObjectWriter& out, int tree, const std::vector<int>& pageObjects) {
    QByteArray kids = "<< /Type /Pages /Kids [";
    for (int page : pageObjects) {
        kids += pdfReference(page) + ' ';
    }
    kids += "] /Count " + QByteArray::number(static_cast<qulonglong>(pageObjects.size())) + " >>";
    out.object(tree, kids);
}

// The resources every page shares, and the fonts they name.
void writeFonts(PdfObjectWriter& out, int resources,
                const std::vector<std::pair<int, const PdfFontSet::Font*>>& fontObjects) {
    QByteArray fontResources = "<< /Font <<";
    for (const auto& [object, font] : fontObjects) {
        fontResources += " /F" + QByteArray::number(font->resource) + ' ' + pdfReference(object);
    }
    out.object(resources, fontResources + " >> >>");
    for (const auto& [object, font] : fontObjects) {
        writeEmbeddedFont(out, object, *font);
    }
}

// One bookmark with the document's title, pointing at the top of the first page.
void writeOutline(PdfObjectWriter& out, int outline, int entry, const QString& title, int firstPage) {
    out.object(outline,
               "<< /Type /Outlines /First " + pdfReference(entry) + " /Last " + pdfReference(entry) + " /Count 1 >>");
    out.object(entry, "<< /Title " + pdfTextString(title) + " /Parent " + pdfReference(outline) + " /Dest [" +
                          pdfReference(firstPage) + " /XYZ " + pdfNumber(kMargin) + ' ' +
                          pdfNumber(kPageHeight - kMargin) + " null] >>");
}

QByteArray writeDocument(const std::vector<QByteArray>& pages, const PdfFontSet& fonts,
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

    QByteArray root = "<< /Type /Catalog /Pages " + pdfReference(tree);
    if (outlineTitle) {
        root += " /Outlines " + pdfReference(outline) + " /PageMode /UseOutlines";
    }
    out.object(catalog, root + " >>");
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toLatin1();
    out.object(info, "<< /Creator (Orbel Quirevo) /Producer (Orbel Quirevo) /CreationDate (D:" + now + "Z) >>");

    writePageTree(out, tree, pageObjects);
    writeFonts(out, resources, fontObjects);

    const QByteArray mediaBox = "[0 0 " + pdfNumber(kPageWidth) + ' ' + pdfNumber(kPageHeight) + ']';
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = pageObjects[i];
        out.object(page, "<< /Type /Page /Parent " + pdfReference(tree) + " /MediaBox " + mediaBox + " /Resources " +
                             pdfReference(resources) + " /Contents " + pdfReference(page + 1) + " >>");
        out.stream(page + 1, "/Filter /FlateDecode", pages[i]);
    }

    if (outlineTitle) {
        writeOutline(out, outline, entry, *outlineTitle, pageObjects.front());
    }
    return out.finish(catalog, info);
}

} // namespace

QByteArray writePdfDocument(std::vector<PdfPart>&& parts, const std::optional<QString>& outlineTitle) {
    if (parts.empty()) {
        throw std::runtime_error("a document without pages");
    }
    std::vector<QByteArray> pages;
    for (PdfPart& part : parts) {
        std::move(part.pages.begin(), part.pages.end(), std::back_inserter(pages));
        // merge() empties its source, so merging the first set into itself would lose its fonts.
        if (&part != &parts.front()) {
            parts.front().fonts.merge(std::move(part.fonts));
        }
    }
    return writeDocument(pages, parts.front().fonts, outlineTitle);
}

} // namespace quirevo::pdf
