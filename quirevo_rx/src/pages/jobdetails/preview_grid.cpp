#include "preview_grid.h"

#include <QGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <qcoro/qcorofuture.h>

#include "console.h"
#include "job_lookup.h"
#include "job_options_draft.h"
#include "joblist/joblist_bloc.h"
#include "preview/preview_bloc.h"
#include "widgets/busy_indicator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kCardPadding = 4;
constexpr qreal kCardGap = 8;
constexpr qreal kSingleMaxHeight = 560;
constexpr qreal kA4Proportion = 297.0 / 210.0;
constexpr qreal kZoomStep = 1.1;

// The decoding on its worker as a task, which QCoro::connect takes.
QCoro::Task<DecodedPreviews> decodedPreviews(QList<QByteArray> previews) {
    // GCC 12: see docs/logic_units.md (by-value parameters, temporaries in a co_await).
    QFuture<DecodedPreviews> job = decodePreviewsInBackground(previews);
    DecodedPreviews decoded = co_await job;
    co_return decoded;
}

} // namespace

// Paints the arrangement; everything it needs is in the grid.
class PreviewGrid::Canvas final : public QWidget {
public:
    explicit Canvas(PreviewGrid& grid)
        : QWidget(&grid)
        , m_grid(grid) {
        setObjectName(u"previewCanvas"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool hasHeightForWidth() const override { return true; }
    // A single page follows the width up to a limit: A4 portrait at 320 wide gives 453, while at
    // 400 it would be 566 and is cut to 560. Several pages use the height of the arrangement,
    // whatever the width.
    int heightForWidth(int width) const override {
        if (m_grid.m_arrangement.kind != NupArrangement::Kind::single) {
            return qRound(m_grid.m_arrangement.height);
        }
        return qRound(std::min(kSingleMaxHeight, width * proportionOf(0)));
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    // The layout gives the width only; the height is fixed again here because a single page's
    // height depends on it.
    void resizeEvent(QResizeEvent*) override { setFixedHeight(heightForWidth(width())); }
    // Handing the event to the grid keeps the zoom rule in one place, and the grid's ignore()
    // still lets the surrounding page scroll.
    void wheelEvent(QWheelEvent* event) override { m_grid.wheelEvent(event); }

    void paintEvent(QPaintEvent*) override {
        if (!m_grid.m_decoded) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        if (m_grid.m_arrangement.kind == NupArrangement::Kind::single) {
            paintSingle(painter, box);
            return;
        }
        paintBackdrop(painter, box);
        zoom(painter, box);
        paintCards(painter, box);
    }

private:
    // The sizes of the cards (a column or a row of pages each) and of the pages on them.
    struct CardSizes {
        QList<QSizeF> cards;
        QList<QList<QSizeF>> cells;
    };

    void paintSingle(QPainter& painter, const QRectF& box) const {
        painter.fillRect(box, Qt::white);
        zoom(painter, box);
        const qreal proportion = proportionOf(0);
        QSizeF size(box.width(), box.width() * proportion);
        if (size.height() > box.height()) {
            size = QSizeF(box.height() / proportion, box.height());
        }
        const QRectF page(box.center() - QPointF(size.width(), size.height()) / 2, size);
        drawPage(painter, 0, page);
    }

    // The first page enlarged and blurred, darkened, behind the mock sheet.
    void paintBackdrop(QPainter& painter, const QRectF& box) const {
        painter.fillRect(box, QColor(40, 40, 40));
        const QImage& backdrop = m_grid.m_decoded->backdrop;
        if (!backdrop.isNull()) {
            const QPointF origin = box.center() - QPointF(backdrop.width(), backdrop.height()) / 2;
            painter.drawImage(origin, backdrop);
        }
        painter.fillRect(box, QColor(0, 0, 0, 77));
    }

    CardSizes measureCards() const {
        const NupArrangement& arrangement = m_grid.m_arrangement;
        CardSizes sizes;
        for (const NupArrangement::Card& card : arrangement.cards) {
            QList<QSizeF> cells;
            for (const NupArrangement::Cell& cell : card) {
                cells.append(QSizeF(cell.width, cell.height.value_or(cell.width * proportionOf(cell.page))));
            }
            sizes.cells.append(cells);
            qreal along = 0;
            qreal across = 0;
            for (const QSizeF& cell : cells) {
                if (arrangement.kind == NupArrangement::Kind::columns) {
                    along += cell.height();
                    across = std::max(across, cell.width());
                } else {
                    along += cell.width();
                    across = std::max(across, cell.height());
                }
            }
            sizes.cards.append(arrangement.kind == NupArrangement::Kind::columns
                                   ? QSizeF(across + 2 * kCardPadding, along + 2 * kCardPadding)
                                   : QSizeF(310, across + 2 * kCardPadding));
        }
        return sizes;
    }

    // The cards side by side (columns) or one above the other (rows), centred in `box`.
    void paintCards(QPainter& painter, const QRectF& box) const {
        const NupArrangement& arrangement = m_grid.m_arrangement;
        const auto [cardSizes, cellSizes] = measureCards();
        const bool sideBySide = arrangement.kind == NupArrangement::Kind::columns;
        qreal total = kCardGap * (cardSizes.size() - 1);
        for (const QSizeF& size : cardSizes) {
            total += sideBySide ? size.width() : size.height();
        }
        qreal offset = (sideBySide ? box.width() : box.height()) / 2 - total / 2;
        for (qsizetype i = 0; i < cardSizes.size(); ++i) {
            const QSizeF size = cardSizes[i];
            const QPointF topLeft = sideBySide ? QPointF(offset, (box.height() - size.height()) / 2)
                                               : QPointF((box.width() - size.width()) / 2, offset);
            painter.fillRect(QRectF(topLeft, size), Qt::white);
            QPointF at = topLeft + QPointF(kCardPadding, kCardPadding);
            if (!sideBySide) {
                // The pages of a row sit together in the middle of the card.
                qreal used = 0;
                for (const QSizeF& cell : cellSizes[i]) {
                    used += cell.width();
                }
                at.setX(topLeft.x() + (size.width() - used) / 2);
            }
            for (qsizetype c = 0; c < cellSizes[i].size(); ++c) {
                const QSizeF cell = cellSizes[i][c];
                drawPage(painter, arrangement.cards[i][c].page, QRectF(at, cell));
                if (sideBySide) {
                    at.ry() += cell.height();
                } else {
                    at.rx() += cell.width();
                }
            }
            offset += (sideBySide ? size.width() : size.height()) + kCardGap;
        }
    }

    // Scales about the centre of the box: the centre is moved to the origin, scaled there and
    // moved back. Without the two translations the drawing would grow away from the top left
    // corner.
    void zoom(QPainter& painter, const QRectF& box) const {
        painter.translate(box.center());
        painter.scale(m_grid.m_scale, m_grid.m_scale);
        painter.translate(-box.center());
    }

    // The pointer leads into the decoded set held by the grid, so it is good only until that set
    // is replaced. Null covers a missing set, a page out of range and a page that could not be
    // decoded.
    const QImage* imageOf(int page) const {
        if (!m_grid.m_decoded) {
            return nullptr;
        }
        const QList<QImage>& images =
            m_grid.m_draft.options().color.value_or(false) ? m_grid.m_decoded->colour : m_grid.m_decoded->grey;
        if (page < 0 || page >= images.size() || images[page].isNull()) {
            return nullptr;
        }
        return &images[page];
    }

    // Height per width of a page; a missing page takes the first page's, else A4's.
    qreal proportionOf(int page) const {
        // Tries the page itself, then page 0. If neither has an image, the orientation decides
        // between 297/210 and its inverse.
        for (int candidate : {page, 0}) {
            if (const QImage* image = imageOf(candidate); image && image->width() > 0) {
                return qreal(image->height()) / image->width();
            }
        }
        return m_grid.m_portrait ? kA4Proportion : 1 / kA4Proportion;
    }

    void drawPage(QPainter& painter, int page, const QRectF& target) const {
        if (const QImage* image = imageOf(page)) {
            painter.drawImage(target, *image);
        }
    }

    PreviewGrid& m_grid;
};

// The app scope and the draft are kept by reference and must outlive the grid; the units and the
// job are copied.
PreviewGrid::PreviewGrid(const AppScope& app, const SessionUnits& units, JobOptionsDraft& draft, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units)
    , m_draft(draft)
    , m_job(draft.job()) {
    setObjectName(u"previewGrid"_s);
    setAccessibleName(tr("Vorschau"));
    setFocusPolicy(Qt::ClickFocus);
    grabGesture(Qt::PinchGesture);
    m_stack = new QStackedLayout(this);
    m_progress = new QWidget(this);
    m_progress->setObjectName(u"previewProgress"_s);
    m_progress->setMinimumHeight(120);
    auto* centre = new QVBoxLayout(m_progress);
    centre->addWidget(new BusyIndicator(m_progress), 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    m_nothing = new QWidget(this);
    m_nothing->setObjectName(u"previewNothing"_s);
    m_stack->addWidget(m_nothing);
    m_canvas = new Canvas(*this);
    m_stack->addWidget(m_canvas);

    const std::pair<QKeySequence, qreal> zooms[] = {{QKeySequence::ZoomIn, kZoomStep},
                                                    {QKeySequence(Qt::CTRL | Qt::Key_Equal), kZoomStep},
                                                    {QKeySequence::ZoomOut, 1 / kZoomStep}};
    for (const auto& [keys, step] : zooms) {
        auto* shortcut = new QShortcut(keys, this, [this, s = step] { setScaleFactor(m_scale * s); });
        // Works while any widget of the window has the focus, not just the grid.
        shortcut->setContext(Qt::WindowShortcut);
    }
    auto* reset = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { setScaleFactor(1.0); });
    reset->setContext(Qt::WindowShortcut);

    // Needs the stacked widgets from above, because drawJobs() ends in redraw(), which switches
    // between them.
    drawJobs(m_units.joblist.state());
    m_units.joblist.listen(this, [this](const JoblistState::Ptr& state) { drawJobs(state); });
    connect(&m_draft, &JobOptionsDraft::changed, this, &PreviewGrid::redraw);
    m_units.preview.listen(this, [this](const PreviewState::Ptr& state) { drawPreviews(state); });
    // A job without document facts has no pages to ask for.
    if (m_job.info) {
        m_units.preview.onGetPreview(m_job);
    }
    // Takes in previews that the unit may already hold, without waiting for its next state.
    drawPreviews(m_units.preview.state());
}

PreviewGrid::~PreviewGrid() = default;

bool PreviewGrid::portraitOf(const std::optional<QSize>& size) {
    return size && size->width() < size->height();
}

bool PreviewGrid::isShowingPages() const {
    return m_stack->currentWidget() == m_canvas;
}

void PreviewGrid::setScaleFactor(qreal scale) {
    // Each way of zooming comes through here, so the scale stays within 0.5 and 4: a step from 3.8
    // would give 4.18 and stops at 4.
    m_scale = std::clamp(scale, kMinScale, kMaxScale);
    m_canvas->update();
}

void PreviewGrid::drawJobs(const JoblistState::Ptr& state) {
    if (!state->isResult) {
        redraw(); // the job shown so far stays while the list is fetched again
        return;
    }
    m_jobsShown = true;
    const Job* job = findJob(*state, m_job.id);
    m_jobFound = job != nullptr;
    // A job that has left the list keeps its last copy here, while m_jobFound makes redraw() show
    // the empty place.
    if (job) {
        m_job = *job;
    }
    redraw();
}

void PreviewGrid::drawPreviews(const PreviewState::Ptr& state) {
    // A failure after pages were decoded falls through and leaves them on show. m_failed is not
    // reset, but redraw() looks at m_decoded first, so a later success still shows.
    if (state->isException && !m_decoded) {
        // A refused fetch leaves an empty place instead of a progress that never ends.
        m_failed = true;
        redraw();
        return;
    }
    if (!state->isResult || !state->value) {
        return;
    }
    for (const PreviewSet& set : *state->value) {
        // The state may carry sets of other jobs, and the same bytes may come again; only a new
        // set, or one not yet decoded, is worth the work.
        if (set.jobId == m_job.id && (set.previews != m_bytes || !m_decoded)) {
            // Must be set before decode() starts, which compares its own copy with m_bytes to
            // learn whether it is still wanted.
            m_bytes = set.previews;
            decode(m_bytes);
        }
    }
}

void PreviewGrid::decode(const QList<QByteArray>& previews) {
    // docs/logic_units.md (results for a QObject): a grid that is gone gets no images.
    QCoro::connect(decodedPreviews(previews), this, [this, previews](DecodedPreviews decoded) {
        if (previews != m_bytes) {
            return; // a newer set is on its way
        }
        if (!decoded.firstSize && !previews.isEmpty()) {
            writeConsole(u"Job: header ("_s + QString::fromLatin1(decoded.firstHeader.toHex()) +
                         u") of preview does not match png header"_s);
        }
        m_portrait = portraitOf(decoded.firstSize);
        m_decoded = std::make_shared<const DecodedPreviews>(std::move(decoded));
        redraw();
    });
}

// Until a job list has arrived the progress stays. After that a missing job wins over everything,
// decoded pages come next, and a job without facts or with a failed fetch ends in the empty place.
void PreviewGrid::redraw() {
    QWidget* shown = m_progress;
    if (m_jobsShown && !m_jobFound) {
        shown = m_nothing;
    } else if (m_jobsShown && m_decoded) {
        const JobInfo info = m_job.info.value_or(JobInfo{});
        const int nup = m_draft.options().nup.value_or(1);
        // Arranged anew each time, so a changed option takes effect without decoding again. An
        // unset page count per sheet means 1, an unknown number of pages 0.
        m_arrangement = arrangeNup(m_portrait, nup, info.pagecount.value_or(0));
        if (m_arrangement.kind != NupArrangement::Kind::unknown) {
            shown = m_canvas;
        }
    } else if (m_jobsShown && (!m_job.info || m_failed)) {
        shown = m_nothing;
    }
    m_stack->setCurrentWidget(shown);
    if (shown == m_canvas) {
        // A new arrangement can need another height at the same width, and then no resize event
        // would come to set it.
        m_canvas->setFixedHeight(m_canvas->heightForWidth(m_canvas->width()));
        m_canvas->update();
    }
}

bool PreviewGrid::event(QEvent* event) {
    // Qt delivers gestures through event() as there is no handler of their own for them.
    if (event->type() == QEvent::Gesture) {
        pinch(static_cast<QGestureEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void PreviewGrid::pinch(QGestureEvent* event) {
    auto* gesture = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!gesture) {
        return;
    }
    switch (gesture->state()) {
    case Qt::GestureStarted:
        writeConsole(u"Pinch start"_s);
        break;
    case Qt::GestureUpdated:
        writeConsole(u"Pinch update: "_s + QString::number(gesture->totalScaleFactor()));
        break;
    default:
        writeConsole(u"Pinch end"_s);
        break;
    }
    setScaleFactor(gesture->totalScaleFactor());
    event->accept(gesture);
}

void PreviewGrid::wheelEvent(QWheelEvent* event) {
    // A purely horizontal turn has y = 0 and would otherwise count as zooming out.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        event->ignore(); // the page scrolls
        return;
    }
    // The steps are inverse factors, so one notch in and one out lead back to the same scale,
    // unless a limit was hit.
    setScaleFactor(m_scale * (event->angleDelta().y() > 0 ? kZoomStep : 1 / kZoomStep));
    event->accept();
}

} // namespace quirevo
