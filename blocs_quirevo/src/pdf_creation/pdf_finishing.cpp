#include "pdf_finishing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>

#include <dlfcn.h>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

using FinishFunction = QByteArray (*)(const QByteArray&, const std::optional<QString>&);

// The module lies in the library folder: beside the app library, or in ../lib seen from a program
// that links this code statically.
QStringList moduleCandidates() {
    const QString name = QStringLiteral(QUIREVO_PDF_FINISHING_MODULE);
    QStringList candidates;
    Dl_info self{};
    if (::dladdr(reinterpret_cast<const void*>(&finishDocument), &self) != 0 && self.dli_fname) {
        const QDir here = QFileInfo(QFile::decodeName(self.dli_fname)).absoluteDir();
        candidates << here.filePath(name) << here.filePath(u"../lib/"_s + name);
    }
    return candidates;
}

// The module stays loaded for the rest of the run (a QLibrary going away does not unload it);
// held rather than dropped, so that a leak checker sees it in use.
std::unique_ptr<QLibrary> loadedModule;

FinishFunction load() {
    QString errors;
    for (const QString& path : moduleCandidates()) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        auto module = std::make_unique<QLibrary>(path);
        if (auto function = reinterpret_cast<FinishFunction>(module->resolve("quirevoFinishDocument"))) {
            loadedModule = std::move(module);
            return function;
        }
        errors += module->errorString() + u"; "_s;
    }
    throw std::runtime_error("PDF finishing module not loaded: " +
                             (errors.isEmpty() ? std::string("not found") : errors.toStdString()));
}

} // namespace

QByteArray finishDocument(const QByteArray& pdf, const std::optional<QString>& outlineTitle) {
    // Loaded once, on whichever thread finishes the first document.
    static const FinishFunction function = load();
    return function(pdf, outlineTitle);
}

} // namespace quirevo
