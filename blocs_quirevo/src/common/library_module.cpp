/*
 * Loads a shared module from a path worked out from the binary that holds the anchor address. The
 * first resolve() that succeeds keeps the library, and later calls go straight to it. Until then
 * each call searches the candidate folders again and gathers the reasons for failure into one
 * exception.
 */
#include "library_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <string>

#include <dlfcn.h>

namespace quirevo {

using namespace Qt::StringLiterals;

LibraryModule::LibraryModule(const void* anchor, QString fileName)
    : m_anchor(anchor)
    , m_fileName(std::move(fileName)) {}

QFunctionPointer LibraryModule::resolve(const char* symbol) {
    // The search is over once a library is held: a symbol it lacks comes back as a null pointer,
    // not as an exception.
    if (m_library) {
        return m_library->resolve(symbol);
    }
    Dl_info self{};
    if (::dladdr(m_anchor, &self) == 0 || self.dli_fname == nullptr) {
        throw std::runtime_error(m_fileName.toStdString() + " not loaded: the program's own folder is unknown");
    }
    const QDir here = QFileInfo(QFile::decodeName(self.dli_fname)).absoluteDir();
    QString errors;
    // Beside the anchor (a library in the private folder, or a build folder's program), the build
    // folder's lib/, or the private folder of an installed program.
    QStringList paths = {here.filePath(m_fileName), here.filePath(u"../lib/"_s + m_fileName)};
#ifdef QUIREVO_MODULES_FROM_BIN
    paths.append(here.filePath(QStringLiteral(QUIREVO_MODULES_FROM_BIN) + u'/' + m_fileName));
#endif
    for (const QString& path : std::as_const(paths)) {
        // A missing file leaves no error text, so "not found" is reported only when no candidate
        // exists.
        if (!QFileInfo::exists(path)) {
            continue;
        }
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load()) {
            errors += library->errorString() + u"; "_s;
            continue;
        }
        // A library that loads but lacks the symbol is not kept, and the next folder still gets
        // its turn.
        if (const QFunctionPointer function = library->resolve(symbol)) {
            m_library = std::move(library);
            return function;
        }
        errors += path + u" has no function "_s + QLatin1StringView(symbol) + u"; "_s;
    }
    throw std::runtime_error(m_fileName.toStdString() +
                             " not loaded: " + (errors.isEmpty() ? std::string("not found") : errors.toStdString()));
}

} // namespace quirevo
