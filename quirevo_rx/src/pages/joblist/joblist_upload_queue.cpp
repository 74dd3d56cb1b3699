/*
 * Merges two sources into one list: the documents the intake is converting and the tasks of the
 * uploads unit. A change in either leads to draw(), which refills the model and derives the count
 * text, the list's height and the visibility of all parts from the resulting rows. Byte progress
 * takes a shorter way, from the uploads unit straight into the model, and touches a single row.
 * The delegate paints rows purely from the model's roles.
 */
#include "joblist_upload_queue.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "intake/document_intake.h"
#include "upload/upload_bloc.h"
#include "upload_queue_model.h"
#include "widgets/busy_indicator.h"
#include "widgets/divider.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Shared by the delegate's sizeHint() and the list height set in draw(); if the two differed, the
// list would cut a row off or leave a gap.
constexpr int kRowHeight = 56;

// Title over a smaller, paler subtitle.
class UploadRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Of the 56 pixels 40 remain for text, 20 for the title and 20 for the subtitle.
        const QRect row = option.rect.adjusted(16, 8, -16, -8);
        painter->save();
        QFont title = option.font;
        painter->setFont(title);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect top(row.left(), row.top(), row.width(), row.height() / 2);
        // Cutting in the middle keeps both the start of a file name and its extension readable.
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, top.width()));
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        painter->setFont(small);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        const QRect bottom(row.left(), top.bottom(), row.width(), row.height() / 2);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(UploadQueueModel::SubtitleRole).toString());
        // The model returns an invalid value for a row without known progress, for example one
        // still converting; such a row gets neither the text nor the bar.
        if (const QVariant part = index.data(UploadQueueModel::ProgressRole); part.isValid()) {
            painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter,
                              index.data(UploadQueueModel::ProgressTextRole).toString());
            // A thin bar along the row's foot, its done part in the accent colour.
            const QRect track(row.left(), option.rect.bottom() - 3, row.width(), 3);
            painter->fillRect(track, option.palette.color(QPalette::Midlight));
            // The part lies between 0 and 1 because the model clamps the sent bytes, so the fill
            // cannot run past the track: 0.25 of a track 300 wide gives 75.
            painter->fillRect(QRect(track.topLeft(), QSize(qRound(track.width() * part.toDouble()), track.height())),
                              option.palette.color(QPalette::Highlight));
        }
        painter->restore();
    }
};

} // namespace

// Takes over the unit's present state at once, so uploads already running appear with the first
// draw() at the end.
JoblistUploadQueue::JoblistUploadQueue(const SessionUnits& units, const DocumentIntake& intake, QWidget* parent)
    : QWidget(parent)
    , m_units(units)
    , m_intake(intake)
    , m_state(units.upload.state())
    , m_model(new UploadQueueModel(this)) {
    setObjectName(u"uploadQueue"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header, dividers and list share this container so that draw() can hide them together while
    // the busy indicator stays visible.
    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    auto* header = new QWidget(m_content);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 8, 16, 8);
    auto* title = new QLabel(tr("Uploads"), header);
    title->setObjectName(u"uploadQueueTitle"_s);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    title->setFont(big);
    headerLayout->addWidget(title);
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(u"uploadQueueSubtitle"_s);
    headerLayout->addWidget(m_subtitle);
    content->addWidget(header);
    content->addWidget(new Divider(Qt::Horizontal, m_content));
    m_view = new QListView(m_content);
    m_view->setObjectName(u"uploadQueueList"_s);
    m_view->setAccessibleName(tr("Uploads"));
    m_view->setModel(m_model);
    // The view does not take ownership of a delegate; being its child is what gets the delegate
    // deleted.
    m_view->setItemDelegate(new UploadRowDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    content->addWidget(m_view);
    content->addWidget(new Divider(Qt::Horizontal, m_content));
    layout->addWidget(m_content);

    m_busy = new BusyIndicator(this);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);

    // The latest state is kept because draw() also runs when only the intake has changed, and then
    // needs the tasks again.
    m_units.upload.listen(this, [this](const UploadState::Ptr& state) {
        m_state = state;
        draw();
    });
    // draw() asks the intake for the current names itself.
    connect(&intake, &DocumentIntake::convertingChanged, this, &JoblistUploadQueue::draw);
    // Bypasses draw(): progress changes neither the row count nor the heights, and a full reset
    // for each report would be wasteful.
    connect(&m_units.upload, &UploadBloc::uploadProgress, m_model, &UploadQueueModel::setProgress);
    // Has to come last, since draw() uses the labels, the view and the busy indicator created
    // above.
    draw();
}

QString JoblistUploadQueue::subtitle() const {
    // Read back from the label, so this is the text draw() wrote last.
    return m_subtitle->text();
}

void JoblistUploadQueue::draw() {
    const QStringList converting = m_intake.converting();
    // A state without a result, or with a missing or empty value, counts as no tasks; documents
    // being converted are still listed then.
    const bool hasTasks = m_state->isResult && m_state->value && !m_state->value->isEmpty();
    const DispatcherTaskList tasks = hasTasks ? *m_state->value : DispatcherTaskList{};
    m_model->setRows(converting, tasks);
    // Counted after setRows(), so conversions and tasks are both included.
    const int count = m_model->rowCount();
    m_subtitle->setText(tr("%n Jobs am hochladen...", nullptr, count));
    m_content->setVisible(count > 0);
    // Two rows give a height of 112, six are held at 4 * 56 = 224 and the rest is reached by
    // scrolling.
    m_view->setFixedHeight(std::min(count, kMaxVisibleRows) * kRowHeight);
    // The indicator stands in for the list only while there is nothing to list; a single
    // converting document already replaces it. With no rows and no work going on, the whole widget
    // disappears.
    m_busy->setVisible(m_state->isBusy && count == 0);
    setVisible(count > 0 || m_state->isBusy);
}

} // namespace quirevo
