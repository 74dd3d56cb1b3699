#pragma once

#include <QByteArray>
#include <QString>

namespace quirevo {

// A PDF of `text`: one justified paragraph per line (empty lines included), in the font
// `fontFamily`, over as many portrait A4 pages as needed; no page numbers.
QByteArray buildTextDocument(const QString& text, const QString& fontFamily);

} // namespace quirevo
