#pragma once

#include <QByteArray>
#include <QString>

namespace quirevo {

// A PDF of `text`: one justified paragraph per line (empty lines included; CR LF, LF and CR end a
// line), in the font `fontFamily`, over as many portrait A4 pages as needed, a form feed starting
// a new one; no page numbers. A long text is laid out
// in `parts` parts at the same time (0: one per processor), joined in order; the pages look the
// same whatever the number of parts.
QByteArray buildTextDocument(const QString& text, const QString& fontFamily, int parts = 0);

} // namespace quirevo
