#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quirevo {

// The last touches that the PDF writer cannot make: every page gets the exact A4 size (the
// writer rounds it to whole points), and, with `outlineTitle`, the document an outline of one
// entry that leads to the top of the first page's content and is shown when the file opens.
QByteArray finishDocument(const QByteArray& pdf, const std::optional<QString>& outlineTitle = std::nullopt);

} // namespace quirevo
