#pragma once

#include <QToolButton>

namespace quirevo {

class JobOptionsDraft;
class ThemeBloc;

// The keep mark of one job: a filled heart while the job is kept, an outlined one otherwise.
// Pressing it inverts the job's keep option; it does nothing before the job was found.
class HeartPin final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeartPin)

public:
    HeartPin(JobOptionsDraft& draft, const ThemeBloc& theme, QWidget* parent = nullptr);

    bool isKept() const { return m_kept; }

private:
    void draw();
    void toggle();

    JobOptionsDraft& m_draft;
    const ThemeBloc& m_theme;
    bool m_kept = false;
};

} // namespace quirevo
