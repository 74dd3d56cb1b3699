#pragma once

#include <QWidget>

namespace quirevo {

// A turning arc for work of unknown length, drawn in the palette's highlight colour.
class BusyIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyIndicator)

public:
    explicit BusyIndicator(QWidget* parent = nullptr, int lineWidth = 2);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_lineWidth;
    int m_angle = 0;
    int m_timer = 0;
};

} // namespace quirevo
