#include "text_document.h"

#include <QTextLayout>

#include "page_setup.h"
#include "pdf_finishing.h"
#include "pdf_fonts.h"
#include "pdf_page_writer.h"

namespace quirevo {

using namespace pdf;

namespace {

constexpr qreal kFontSize = 12;

} // namespace

QByteArray buildTextDocument(const QString& text, const QString& fontFamily) {
    PdfPageWriter out;
    QPainter& painter = out.painter();
    const QFont font = pdfLayoutFont(fontFamily, kFontSize);
    QTextOption option(Qt::AlignJustify);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);

    const qreal bottom = kPageHeight - kMargin;
    qreal y = kMargin;
    bool pageHasContent = false;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        // A Windows line end leaves a carriage return that would show as a box.
        if (piece.endsWith(u'\r')) {
            piece.chop(1);
        }
        QTextLayout layout(piece.toString(), font, out.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(kContentWidth);
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (pageHasContent && y + line.height() > bottom) {
                out.newPage();
                y = kMargin;
            }
            line.draw(&painter, QPointF(kMargin, y - line.y()));
            y += line.height();
            pageHasContent = true;
        }
        y += kParagraphSpacing;
    }
    return finishDocument(out.finish());
}

} // namespace quirevo
