#pragma once

#include <QByteArrayView>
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

// By the extension alone: Unsupported where it tells nothing.
FileKind fileKindOf(const QString& fileName);

// Whether the extension tells nothing (none, or one the table does not know), so that only the
// content can.
bool kindNeedsContent(const QString& fileName);

// What the content shows: PDF and PostScript by their first bytes, images by their signatures
// (PNG, JPEG, TIFF, GIF, BMP, WebP), a text when it reads as one and has hardly any control
// characters; Unsupported otherwise.
FileKind fileKindOfContent(QByteArrayView bytes);

// By the extension where it tells, otherwise by the content.
FileKind fileKindOf(const QString& fileName, QByteArrayView bytes);

} // namespace quirevo
