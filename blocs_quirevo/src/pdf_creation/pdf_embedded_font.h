#pragma once

#include "pdf_font_set.h"
#include "pdf_object_writer.h"

namespace quirevo::pdf {

// Writes `font` as a composite font whose codes are glyph numbers: a subset of its TrueType
// outlines with only the glyphs drawn (numbers kept), their widths, and a map from each glyph to
// its text. `number` is the font object's, reserved beforehand.
void writeEmbeddedFont(PdfObjectWriter& out, int number, const PdfFontSet::Font& font);

} // namespace quirevo::pdf
