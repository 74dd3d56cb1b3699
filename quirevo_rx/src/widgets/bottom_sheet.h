#pragma once

#include <QDialog>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QIcon;

namespace quirevo {

// A row of actions along the bottom edge of a window, over its content; Escape closes it.
class BottomSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)

public:
    explicit BottomSheet(QWidget* anyWidgetInWindow);
    ~BottomSheet() override;

    // Puts a text in a title style at the start of the row.
    QLabel* addTitle(const QString& text);
    // Adds a button to the row; the buttons share the width evenly.
    QAbstractButton* addButton(const QString& objectName, const QIcon& icon, const QString& label);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_window = nullptr;
    QHBoxLayout* m_row = nullptr;
};

} // namespace quirevo
