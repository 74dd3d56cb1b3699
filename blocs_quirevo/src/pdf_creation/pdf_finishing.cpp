#include "pdf_finishing.h"

#include "common/library_module.h"

namespace quirevo {

QByteArray finishDocument(const QList<QByteArray>& parts, const std::optional<QString>& outlineTitle) {
    using FinishFunction = QByteArray (*)(const QList<QByteArray>&, const std::optional<QString>&);
    // Loaded once, on whichever thread finishes the first document, and kept for the whole run.
    static LibraryModule module(reinterpret_cast<const void*>(&finishDocument),
                                QStringLiteral(QUIREVO_PDF_FINISHING_MODULE));
    static const auto function = reinterpret_cast<FinishFunction>(module.resolve("quirevoFinishDocument"));
    return function(parts, outlineTitle);
}

} // namespace quirevo
