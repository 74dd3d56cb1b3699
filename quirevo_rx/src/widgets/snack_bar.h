#pragma once

#include <QLabel>
#include <chrono>
#include <functional>

class QToolButton;

namespace quirevo {

class Clock;

// The transient message at the bottom of a window. It overlays the window's lower edge, follows
// the window's size, never takes keyboard focus and goes away by itself. Colours are the inverse
// of the window's palette; a style sheet for "#snackBar" takes precedence.
class SnackBar final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnackBar)

public:
    ~SnackBar() override;

    std::chrono::milliseconds duration() const { return m_duration; }
    // Null unless the message was shown with an action.
    QToolButton* actionButton() const { return m_actionButton; }

    // Removes the message now; it is deleted later, so this is safe from inside its own action.
    void dismiss();

signals:
    // The message has left the window: its time ran out, a newer one replaced it, or its action ran.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend SnackBar* showSnackBar(QWidget*, Clock&, const QString&, std::chrono::milliseconds, const QString&,
                                  std::function<void()>);

    SnackBar(QWidget* window, const QString& text, std::chrono::milliseconds duration);
    void addAction(const QString& label, std::function<void()> action);
    void applyColours();
    void place();

    QWidget* m_window = nullptr;
    QToolButton* m_actionButton = nullptr;
    std::chrono::milliseconds m_duration;
    bool m_dismissed = false;
};

// Shows `text` at the bottom of the window that holds `anyWidgetInWindow`, replacing the message
// shown there before, for `duration` on `clock`. Returns the message, e.g. to connect to dismissed().
SnackBar* showSnackBar(QWidget* anyWidgetInWindow, Clock& clock, const QString& text,
                       std::chrono::milliseconds duration);

// The same with a button at the message's end; pressing it runs `action` and removes the message.
SnackBar* showSnackBar(QWidget* anyWidgetInWindow, Clock& clock, const QString& text,
                       std::chrono::milliseconds duration, const QString& actionLabel, std::function<void()> action);

} // namespace quirevo
