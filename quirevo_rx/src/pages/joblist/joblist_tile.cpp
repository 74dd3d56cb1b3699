#include "joblist_tile.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include "blocs/theme_bloc.h"
#include "job_list_model.h"
#include "job_texts.h"
#include "joblist_slidable.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

constexpr int kPadding = 16;
// In a row of kHeight 72 this leaves (72 - 40) / 2 = 16 pixels above and below, the same as
// kPadding at the side.
constexpr int kLeadingSize = 40;

// Up to `maxLines` lines of `text` in `width`, the last one cut with an ellipsis.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The break position is worked out here, so textLength() below has its final value only
        // after this call.
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text instead of its own wrapped part;
        // otherwise elidedText() would get a piece that fits and show no ellipsis. With maxLines 2
        // this is reached when one line is already stored.
        if (lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space at which the line was broken.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// The title in at most two lines and the date below it, centred in `area` as a block.
void paintTitleAndDate(QPainter& painter, const QStyleOptionViewItem& option, const Job& job, const QRect& area) {
    QFont titleFont = option.font;
    QFont dateFont = option.font;
    dateFont.setPointSizeF(option.font.pointSizeF() * 0.9);
    const QStringList titleLines = wrapped(jobTitle(job), titleFont, area.width(), 2);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics dateMetrics(dateFont);
    const int blockHeight = static_cast<int>(titleLines.size()) * titleMetrics.lineSpacing() + dateMetrics.height();
    int y = area.top() + (area.height() - blockHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(option.palette.color(QPalette::Text));
    for (const QString& line : titleLines) {
        painter.drawText(QRect(area.left(), y, area.width(), titleMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleMetrics.lineSpacing();
    }
    painter.setFont(dateFont);
    painter.setPen(option.palette.color(QPalette::PlaceholderText));
    painter.drawText(QRect(area.left(), y, area.width(), dateMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     jobDateText(job.timestamp));
}

} // namespace

// The model, the slidable and the theme are kept as references, so they must outlive the delegate.
JoblistTile::JoblistTile(const JobListModel& model, const JoblistSlidable& slidable, const ThemeBloc& theme,
                         TargetPlatform platform, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_slidable(slidable)
    , m_theme(theme)
    , m_platform(platform) {}

// Vertically centred: a row at left 0, top 144 and height 72 gives x 16, y 160 and a square of 40.
// paint() passes the shifted row, helpEvent() the resting one.
QRect JoblistTile::leadingRect(const QRect& row) {
    return {row.left() + kPadding, row.top() + (row.height() - kLeadingSize) / 2, kLeadingSize, kLeadingSize};
}

QString JoblistTile::leadingLabel(TargetPlatform platform) {
    return isMobile(platform) ? tr("Drucken") : tr("Download");
}

QSize JoblistTile::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: the list gives each row the viewport's width. The width of the
    // option is the one before a scroll bar took its part, and would scroll sideways.
    return {0, kHeight};
}

void JoblistTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Job* job = m_model.jobAt(index.row());
    if (!job) {
        return;
    }
    const ThemeDefinition& theme = m_theme.state()->theme;
    const QPalette& palette = option.palette;
    const int offset = m_slidable.offsetOf(job->id);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintActions(*painter, option.rect, *job, offset);

    const QRect row = option.rect.translated(offset, 0);
    painter->fillRect(row, palette.color(QPalette::Base));
    const bool selected = m_model.isSelected(job->id);
    if (selected) {
        painter->fillRect(row, theme.isDark() ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRect(row.adjusted(1, 1, -2, -2));
    }

    // Leading control: the check box while anything is selected, else print or download.
    const QRect leading = leadingRect(row);
    paintLeading(*painter, leading, selected, palette);

    // Title (two lines at most) and date.
    const bool noLeading = m_leading == Leading::none && !m_model.hasSelection();
    const int textLeft = noLeading ? row.left() + kPadding : leading.right() + 1 + kPadding;
    const QRect trailing(row.right() + 1 - kPadding - kTrailingWidth, row.top(), kTrailingWidth, row.height());
    const int textWidth = std::max(10, trailing.left() - kPadding - textLeft);
    paintTitleAndDate(*painter, option, *job, QRect(textLeft, row.top(), textWidth, row.height()));

    // Trailing block: heart, palette and A3 sheet, a divider, then pages × copies.
    paintMarks(*painter, option, *job, trailing);
    painter->restore();
}

void JoblistTile::paintLeading(QPainter& painter, const QRect& leading, bool selected, const QPalette& palette) const {
    const ThemeDefinition& theme = m_theme.state()->theme;
    if (m_model.hasSelection()) {
        icons::paintMaterial(painter, leading.adjusted(8, 8, -8, -8),
                             selected ? Material::checkBox : Material::checkBoxBlank,
                             selected ? theme.primary : palette.color(QPalette::PlaceholderText));
    } else if (m_leading != Leading::none) {
        const bool print = m_leading == Leading::print || isMobile(m_platform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.secondary);
        painter.drawEllipse(leading);
        icons::paintMaterial(painter, leading.adjusted(9, 9, -9, -9), print ? Material::print : Material::download,
                             Qt::white);
    }
}

// Kept, colour and A3 as lit or grey icons, a divider, then pages × copies.
void JoblistTile::paintMarks(QPainter& painter, const QStyleOptionViewItem& option, const Job& job,
                             const QRect& trailing) const {
    const ThemeDefinition& theme = m_theme.state()->theme;
    // The dark theme's secondary colour is too dark to tell a lit mark from a grey one.
    const QColor secondary = theme.isDark() ? theme.secondary.lighter(220) : theme.secondary;
    const JobMarks marks = jobMarks(job);
    const QColor grey = option.palette.color(QPalette::PlaceholderText);
    const int iconSize = 18;
    const int top = trailing.top() + 12;
    const std::array<std::pair<Material, QColor>, 3> markIcons{{
        {Material::favorite, marks.kept ? theme.primary : grey},
        {Material::palette, marks.colour ? secondary : grey},
        {Material::sheet, marks.a3 ? secondary : grey},
    }};
    for (int i = 0; i < 3; ++i) {
        const int centre = trailing.left() + trailing.width() * (2 * i + 1) / 6;
        icons::paintMaterial(painter, QRect(centre - iconSize / 2, top, iconSize, iconSize), markIcons[i].first,
                             markIcons[i].second);
    }
    painter.setPen(QPen(option.palette.color(QPalette::Mid), 1));
    painter.drawLine(trailing.left(), top + iconSize + 5, trailing.right(), top + iconSize + 5);
    const QRect pages(trailing.left(), top + iconSize + 10, 19, 19);
    icons::paintMaterial(painter, pages, Material::layers,
                         theme.isDark() ? QColor(255, 255, 255, 97) : QColor(0, 0, 0, 97));
    painter.setFont(option.font);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(QRect(pages.right() + 1, pages.top(), trailing.right() - pages.right(), pages.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, u" "_s + QString::number(printedPageCount(job)));
}

// The slidable alone decides which actions show at this offset and where; only their colours and
// glyphs are chosen here.
void JoblistTile::paintActions(QPainter& painter, const QRect& row, const Job& job, int offset) const {
    const ThemeDefinition& theme = m_theme.state()->theme;
    for (const auto& [info, area] : m_slidable.visibleActions(job, row, offset)) {
        // Themed actions get their colour at paint time, so they follow the current theme.
        QColor colour = info.colour;
        if (info.themed == SlideActionInfo::Themed::primary) {
            colour = theme.primary;
        } else if (info.themed == SlideActionInfo::Themed::secondary) {
            colour = theme.secondary;
        }
        painter.fillRect(area, colour);
        // The remove action keeps this starting value; its case below changes nothing.
        Material glyph = Material::deleteIcon;
        switch (info.action) {
        case SlideAction::duplicate:
            glyph = Material::copy;
            break;
        case SlideAction::download:
            glyph = Material::download;
            break;
        case SlideAction::keep:
            glyph = info.filledHeart ? Material::favorite : Material::favoriteBorder;
            break;
        case SlideAction::remove:
            break;
        }
        // Glyph and label are placed around the middle: in an area 72 high the centre is 35, the
        // icon spans 15 to 38 and the label starts at 40.
        const QRect icon(area.center().x() - 12, area.center().y() - 20, 24, 24);
        icons::paintMaterial(painter, icon, glyph, Qt::white);
        painter.setPen(Qt::white);
        painter.drawText(QRect(area.left(), icon.bottom() + 2, area.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                         info.label);
    }
}

bool JoblistTile::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
    // While anything is selected a check box stands in this place, so the print or download hint
    // would be wrong. Other events, and positions beside the control, go on to the base class.
    if (event->type() == QEvent::ToolTip && !m_model.hasSelection() && m_leading != Leading::none &&
        leadingRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), m_leading == Leading::print ? tr("Drucken") : leadingLabel(m_platform),
                           view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace quirevo
