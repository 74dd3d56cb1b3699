#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

namespace quirevo {

// A part of the program kept out of the start: a shared module loaded with its first use, from the
// library folder of the code at `anchor` (beside the library holding it, or ../lib seen from a
// program that links it statically).
class LibraryModule final {
public:
    LibraryModule(const void* anchor, QString fileName);

    // The function `symbol` of the module, loaded at the first call. Throws std::runtime_error
    // naming the module and why when it cannot be loaded. The module stays loaded while this
    // object lives (held, so that a leak checker sees it in use).
    QFunctionPointer resolve(const char* symbol);

private:
    const void* m_anchor;
    QString m_fileName;
    std::unique_ptr<QLibrary> m_library;
};

} // namespace quirevo
