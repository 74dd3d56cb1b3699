#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quirevo {

// The title bar of a page: an optional back button, the title, and room for buttons at its end.
class PageTopBar final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageTopBar)

public:
    enum class Back { none, shown };

    explicit PageTopBar(const QString& title, Back back, QWidget* parent = nullptr);

    void addTrailing(QWidget* widget);
    QToolButton* backButton() const { return m_backButton; }

signals:
    void backRequested();

private:
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_backButton = nullptr;
};

} // namespace quirevo
