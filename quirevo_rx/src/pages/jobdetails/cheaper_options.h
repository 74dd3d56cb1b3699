#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quirevo {

class Clock;
class JobOptionsDraft;

// Under the price: what the job would cost in black and white, two-sided, or with 2 or 4 pages per
// sheet, where that is cheaper than its options now. A click applies that option as its switch would.
class CheaperOptions final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheaperOptions)

public:
    CheaperOptions(JobOptionsDraft& draft, const Clock& clock, QWidget* parent = nullptr);

private:
    void draw();

    JobOptionsDraft& m_draft;
    const Clock& m_clock;
    QLabel* m_caption = nullptr;
    QVBoxLayout* m_buttons = nullptr;
};

} // namespace quirevo
