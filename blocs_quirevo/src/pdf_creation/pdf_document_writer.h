#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "pdf_font_set.h"

namespace quirevo::pdf {

// A document of portrait A4 pages from their compressed content streams (PdfPageContent) and the
// fonts they draw with. With `outlineTitle`, an outline of one entry leads to the top of the first
// page's content and is shown when the file opens.
QByteArray writePdfDocument(const std::vector<QByteArray>& pages, const PdfFontSet& fonts,
                            const std::optional<QString>& outlineTitle = std::nullopt);

} // namespace quirevo::pdf
