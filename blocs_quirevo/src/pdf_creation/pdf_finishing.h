#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace quirevo {

// The last touches that the PDF writer cannot make: the pages of `parts` (documents made apart,
// at least one) joined in order into one document, every page with the exact A4 size (the writer
// rounds it to whole points), and, with `outlineTitle`, an outline of one entry that leads to the
// top of the first page's content and is shown when the file opens.
QByteArray finishDocument(const QList<QByteArray>& parts, const std::optional<QString>& outlineTitle = std::nullopt);

} // namespace quirevo
