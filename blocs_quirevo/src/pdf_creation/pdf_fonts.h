#pragma once

#include <QFont>
#include <QString>

namespace quirevo {

enum class PdfFont { Proportional, Monospaced };

// The family name of one of the two fonts built into the program, registered from the program's
// resources on first use. Call on the application's thread; needs a QGuiApplication. Throws when
// the font cannot be loaded.
QString pdfFontFamily(PdfFont font);

// A font for PDF layout: the given family only (no fallback to other fonts), unhinted.
QFont pdfLayoutFont(const QString& family, qreal pointSize);

} // namespace quirevo
