#pragma once

#include <QString>

namespace quirevo {

// How a document taken in is prepared for the upload.
enum class FileKind {
    Pdf,        // sent as it is
    PostScript, // sent as it is
    Image,      // turned into a PDF first
    Text,       // turned into a PDF first
    Unsupported,
};

// The MIME type that the extension of `fileName` has in the standard extension table (the one
// of Debian's media-types, built into the program so that every machine answers alike); empty
// when the name has no extension or one the table does not know. Extensions match in any case.
QString mimeTypeForFileName(const QString& fileName);

FileKind fileKindOf(const QString& fileName);

} // namespace quirevo
