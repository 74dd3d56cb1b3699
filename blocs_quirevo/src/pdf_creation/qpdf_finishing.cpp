// The qpdf side of finishDocument(), built as a module of its own: libqpdf and the crypto libraries
// it pulls in are loaded with the first finished document instead of with every program start.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "page_setup.h"

namespace quirevo {

using namespace pdf;

extern "C" Q_DECL_EXPORT QByteArray quirevoFinishDocument(const QList<QByteArray>& parts,
                                                          const std::optional<QString>& outlineTitle) {
    if (parts.isEmpty()) {
        throw std::runtime_error("the PDF writer made no document");
    }
    QPDF document;
    document.processMemoryFile("document", parts.front().constData(), static_cast<size_t>(parts.front().size()));
    // Later parts' pages are copied and appended to the page tree's one node, as the writer makes
    // it; adding them one by one through qpdf's page helper costs a pass over all objects each.
    // The parts' documents must live until the writing is done.
    std::vector<std::unique_ptr<QPDF>> later;
    QPDFObjectHandle tree = document.getRoot().getKey("/Pages");
    QPDFObjectHandle kids = tree.getKey("/Kids");
    for (qsizetype i = 1; i < parts.size(); ++i) {
        auto part = std::make_unique<QPDF>();
        part->processMemoryFile("part", parts[i].constData(), static_cast<size_t>(parts[i].size()));
        for (QPDFObjectHandle page : part->getAllPages()) {
            QPDFObjectHandle copy = document.copyForeignObject(page);
            copy.replaceKey("/Parent", tree);
            kids.appendItem(copy);
        }
        later.push_back(std::move(part));
    }
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(kids.getArrayNItems()));
    document.updateAllPagesCache();
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    if (pages.empty()) {
        throw std::runtime_error("the PDF writer made a document without pages");
    }
    const QPDFObjectHandle a4 = QPDFObjectHandle::newArray(
        {QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newReal(kPageWidth, 4),
         QPDFObjectHandle::newReal(kPageHeight, 4)});
    for (QPDFPageObjectHelper& page : pages) {
        page.getObjectHandle().replaceKey("/MediaBox", a4);
    }
    if (outlineTitle) {
        QPDFObjectHandle root = document.getRoot();
        QPDFObjectHandle outlines = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        QPDFObjectHandle entry = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        entry.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(outlineTitle->toStdString()));
        entry.replaceKey("/Parent", outlines);
        entry.replaceKey("/Dest",
                         QPDFObjectHandle::newArray({pages.front().getObjectHandle(), QPDFObjectHandle::newName("/XYZ"),
                                                     QPDFObjectHandle::newReal(kMargin, 2),
                                                     QPDFObjectHandle::newReal(kPageHeight - kMargin, 2),
                                                     QPDFObjectHandle::newNull()}));
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        outlines.replaceKey("/First", entry);
        outlines.replaceKey("/Last", entry);
        outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
        root.replaceKey("/Outlines", outlines);
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }

    QPDFWriter writer(document);
    writer.setOutputMemory();
    // The streams stay as the PDF writer made them.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

} // namespace quirevo
