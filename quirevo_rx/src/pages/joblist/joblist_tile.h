#pragma once

#include <QStyledItemDelegate>

#include "platform/target_platform.h"

namespace quirevo {

struct Job;
class JobListModel;
class JoblistSlidable;
class ThemeBloc;

// Draws one job row: the leading control, title and date, the marks and the page count, the
// selection and, while the row is slid aside, the pane of its actions.
class JoblistTile final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoblistTile)

public:
    // What sits in front of a row while nothing is selected.
    enum class Leading {
        platform, // print on phones, download on desktops
        print,
        none,
    };

    static constexpr int kHeight = 72;
    static constexpr int kTrailingWidth = 72;

    JoblistTile(const JobListModel& model, const JoblistSlidable& slidable, const ThemeBloc& theme,
                TargetPlatform platform, QObject* parent = nullptr);

    // Where the leading control of a row sits.
    static QRect leadingRect(const QRect& row);
    // The leading control's tooltip: "Drucken" on phones, "Download" on desktops.
    static QString leadingLabel(TargetPlatform platform);

    void setLeading(Leading leading) { m_leading = leading; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintActions(QPainter& painter, const QRect& row, const Job& job, int offset) const;
    // The check box while anything is selected, else the print or download button.
    void paintLeading(QPainter& painter, const QRect& leading, bool selected, const QPalette& palette) const;
    void paintMarks(QPainter& painter, const QStyleOptionViewItem& option, const Job& job, const QRect& trailing) const;

    const JobListModel& m_model;
    const JoblistSlidable& m_slidable;
    const ThemeBloc& m_theme;
    TargetPlatform m_platform;
    Leading m_leading = Leading::platform;
};

} // namespace quirevo
