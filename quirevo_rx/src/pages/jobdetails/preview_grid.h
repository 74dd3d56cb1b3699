#pragma once

#include <QWidget>
#include <memory>

#include "app_scope.h"
#include "joblist/joblist_state.h"
#include "nup_arrangement.h"
#include "preview/preview_state.h"
#include "preview_decoding.h"

class QGestureEvent;
class QStackedLayout;

namespace quirevo {

class JobOptionsDraft;

// How the first sheet of a job will look: its first pages, greyed for black-and-white jobs,
// alone or several on a mock sheet over a blurred backdrop. Pinch, Ctrl+wheel and Ctrl+plus/minus zoom.
class PreviewGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewGrid)

public:
    static constexpr qreal kMinScale = 0.5;
    static constexpr qreal kMaxScale = 4.0;

    PreviewGrid(const AppScope& app, const SessionUnits& units, JobOptionsDraft& draft, QWidget* parent = nullptr);
    ~PreviewGrid() override;

    qreal scaleFactor() const { return m_scale; }
    void setScaleFactor(qreal scale);
    // True once the previews of the job are decoded and drawn.
    bool isShowingPages() const;
    bool isPortrait() const { return m_portrait; }
    const NupArrangement& arrangement() const { return m_arrangement; }

    // Portrait when narrower than high; data that is no image counts as landscape.
    static bool portraitOf(const std::optional<QSize>& size);

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Canvas;

    void drawJobs(const JoblistState::Ptr& state);
    void drawPreviews(const PreviewState::Ptr& state);
    void decode(const QList<QByteArray>& previews);
    void redraw();
    void pinch(QGestureEvent* event);

    const AppScope& m_app;
    SessionUnits m_units;
    JobOptionsDraft& m_draft;
    Job m_job;
    bool m_jobFound = false;
    bool m_jobsShown = false;
    bool m_failed = false;
    QList<QByteArray> m_bytes; // the set being shown (or decoded)
    std::shared_ptr<const DecodedPreviews> m_decoded;
    bool m_portrait = false;
    NupArrangement m_arrangement;
    qreal m_scale = 1.0;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_nothing = nullptr;
    Canvas* m_canvas = nullptr;
};

} // namespace quirevo
