#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "pdf_font_set.h"

namespace quirevo::pdf {

// What one part of a document drew: its pages' compressed content streams (PdfPageContent), in
// order, and the fonts they draw with.
struct PdfPart {
    std::vector<QByteArray> pages;
    PdfFontSet fonts;
};

// A document of portrait A4 pages: the parts' pages one after the other. With `outlineTitle`, an
// outline of one entry leads to the top of the first page's content and is shown when the file
// opens.
QByteArray writePdfDocument(std::vector<PdfPart>&& parts, const std::optional<QString>& outlineTitle = std::nullopt);

} // namespace quirevo::pdf
