/*
 * Assembles a PDF in memory as a list of object bodies, then writes them out while noting each
 * one's byte offset for the cross-reference table.
 */
#include "simple_pdf.h"

#include <QList>

namespace quirevo::test {

QByteArray simplePdf(int pages) {
    // An object's number is its list index plus one, so append order fixes the references: with 2
    // pages, the pages are objects 3 and 4, their contents 5 and 6.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    for (int i = 0; i < pages; ++i) {
        kids += QByteArray::number(3 + i) + " 0 R ";
    }
    objects.append("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                       QByteArray::number(3 + pages + i) + " 0 R >>");
    }
    for (int i = 0; i < pages; ++i) {
        // The height falls from 700 to 100 and starts over after 16 pages, so page 17 looks like
        // page 1.
        const QByteArray stream = "0 g 72 " + QByteArray::number(700 - 40 * (i % 16)) + " 200 30 re f";
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype n = 0; n < objects.size(); ++n) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // Cross-reference entries must be exactly 20 bytes: ten padded digits plus these ten
        // characters.
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    return pdf + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
}

} // namespace quirevo::test
