/*
 * Builds icons from vector drawings. Each public function gives make() a lambda that draws in a 24
 * x 24 box, and the engine stores it and runs it at every paint. Before the call the engine picks
 * the colour and sets the scale, a round-ended pen and an empty brush. It saves and restores the
 * painter around the call, so a drawing may change pen and brush freely.
 */
#include "painted_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <functional>

#include "drawn_icon_engine.h"

namespace quirevo::icons {

namespace {

// Draws into a 24 x 24 box; the engine scales it to the requested size. `on` is the icon's
// checked state.
using Drawing = std::function<void(QPainter&, bool on)>;

class PaintedIconEngine final : public DrawnIconEngine {
public:
    PaintedIconEngine(Drawing drawing, std::optional<QColor> colour)
        : m_drawing(std::move(drawing))
        , m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        QColor colour = m_colour.value_or(QGuiApplication::palette().color(QPalette::ButtonText));
        if (mode == QIcon::Disabled) {
            colour = QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Move first, then scale: in the other order the rect's offset would be scaled as well.
        painter->translate(rect.topLeft());
        // In a 48 x 48 rect the factor is 2, so the 2-unit pen comes out 4 pixels wide. A rect
        // that is not square stretches the drawing.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Only a drawing that reads its second argument shows the checked state; the others look
        // the same in both.
        m_drawing(*painter, state == QIcon::On);
        painter->restore();
    }

    // QIcon calls this when a shared icon has to detach; the copy gets its own drawing and colour.
    QIconEngine* clone() const override { return new PaintedIconEngine(m_drawing, m_colour); }

private:
    Drawing m_drawing;
    std::optional<QColor> m_colour;
};

QIcon make(Drawing drawing, std::optional<QColor> colour) {
    return QIcon(new PaintedIconEngine(std::move(drawing), colour));
}

} // namespace

QIcon back(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            // The middle point is the arrow's tip and matches the left end of the shaft.
            p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
        },
        colour);
}

QIcon help(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            p.drawEllipse(QPointF(12, 12), 9, 9);
            QPainterPath hook;
            hook.moveTo(9.2, 9.5);
            // Three joined curves lead from the left end over the top at (12, 6.8) to the right
            // side and back down to the centre, above the dot.
            hook.cubicTo(9.2, 7.6, 10.5, 6.8, 12, 6.8);
            hook.cubicTo(13.6, 6.8, 14.8, 7.8, 14.8, 9.3);
            hook.cubicTo(14.8, 11.4, 12, 11.6, 12, 13.8);
            p.drawPath(hook);
            // Take the colour before dropping the pen: one made from Qt::NoPen is black, whatever
            // the icon's colour.
            p.setBrush(p.pen().color());
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 17), 1.3, 1.3);
        },
        colour);
}

QIcon more(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            // As in help(), the brush takes the pen's colour before the pen goes.
            p.setBrush(p.pen().color());
            p.setPen(Qt::NoPen);
            for (const qreal y : {5.5, 12.0, 18.5}) {
                p.drawEllipse(QPointF(12, y), 2, 2);
            }
        },
        colour);
}

QIcon refresh(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            // Starts at 60 degrees and runs 290 anticlockwise to 350, leaving a 70-degree gap at
            // the right. The start lies near (15.75, 5.5), where the arrowhead's tip covers it.
            p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
            p.drawPolyline(QPolygonF({QPointF(13.5, 3), QPointF(16.5, 5.8), QPointF(13.2, 8.4)}));
        },
        colour);
}

QIcon openInBrowser(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            QPainterPath frame;
            // The frame stays open at its top right corner, between (11, 5) and (19, 13), to leave
            // room for the arrow. Each quadTo rounds one of the other corners.
            frame.moveTo(11, 5);
            frame.lineTo(6, 5);
            frame.quadTo(5, 5, 5, 6);
            frame.lineTo(5, 18);
            frame.quadTo(5, 19, 6, 19);
            frame.lineTo(18, 19);
            frame.quadTo(19, 19, 19, 18);
            frame.lineTo(19, 13);
            p.drawPath(frame);
            p.drawLine(QPointF(11.5, 12.5), QPointF(19, 5));
            p.drawPolyline(QPolygonF({QPointF(14, 5), QPointF(19, 5), QPointF(19, 10)}));
        },
        colour);
}

QIcon download(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            p.drawLine(QPointF(12, 4), QPointF(12, 15));
            // The tip meets the end of the shaft at y = 15, clear of the tray's floor at 20.
            p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
            p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(5, 20), QPointF(19, 20), QPointF(19, 16)}));
        },
        colour);
}

QIcon share(std::optional<QColor> colour) {
    return make(
        [](QPainter& p, bool) {
            // Each end lies 2.5 units from a dot's centre, within the dot's outer edge at 3.3
            // (radius 2.3 plus half the pen), so no gap shows.
            p.drawLine(QPointF(8.2, 10.8), QPointF(15.8, 6.7));
            p.drawLine(QPointF(8.2, 13.2), QPointF(15.8, 17.3));
            p.setBrush(p.pen().color());
            p.drawEllipse(QPointF(18, 5.5), 2.3, 2.3);
            p.drawEllipse(QPointF(6, 12), 2.3, 2.3);
            p.drawEllipse(QPointF(18, 18.5), 2.3, 2.3);
        },
        colour);
}

QIcon eye(bool shown, std::optional<QColor> colour) {
    // The flag is fixed when the icon is made; showing the other state takes a new icon.
    return make(
        [shown](QPainter& p, bool) {
            QPainterPath outline;
            outline.moveTo(2.5, 12);
            // A quadratic curve goes halfway to its control point: with 1.5 and 22.5 the lids
            // reach y = 6.75 and 17.25, which leaves room for the iris from 9 to 15.
            outline.quadTo(12, 1.5, 21.5, 12);
            outline.quadTo(12, 22.5, 2.5, 12);
            p.drawPath(outline);
            p.drawEllipse(QPointF(12, 12), 3, 3);
            if (!shown) {
                p.drawLine(QPointF(4, 4), QPointF(20, 20));
            }
        },
        colour);
}

QIcon checkBox() {
    return make(
        [](QPainter& p, bool on) {
            // Read at each paint to follow a theme switch. Both branches set their own pen, so the
            // colour chosen by the engine has no effect here.
            const QPalette palette = QGuiApplication::palette();
            const QRectF box(4, 4, 16, 16);
            if (!on) {
                p.setPen(QPen(palette.color(QPalette::Disabled, QPalette::WindowText), 2));
                // The 2-unit pen straddles the path, so the inset puts the outer edge at 3.5, near
                // the ticked box's 4.
                p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
                return;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(palette.color(QPalette::Highlight));
            p.drawRoundedRect(box, 2.5, 2.5);
            p.setPen(QPen(palette.color(QPalette::HighlightedText), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(7.5, 12.2), QPointF(10.6, 15.2), QPointF(16.5, 8.8)}));
        },
        std::nullopt);
}

} // namespace quirevo::icons
