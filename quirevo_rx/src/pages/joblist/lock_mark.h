#pragma once

#include <QAbstractButton>

namespace quirevo {

// A dot that tells whether the printer is reserved for the user: green when it is, red when not.
// A double click (or Space/Enter while focused) emits doubleTapped().
class LockMark final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockMark)

public:
    explicit LockMark(QWidget* parent = nullptr);

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    QSize sizeHint() const override { return {32, 32}; }

signals:
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_locked = false;
};

} // namespace quirevo
