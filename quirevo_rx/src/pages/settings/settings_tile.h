#pragma once

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

namespace quirevo {

// A row of a settings screen: a title, an optional subtitle, and room for a symbol at its start
// and a control or mark at its end. The whole row is one button: click, Enter or Space.
class SettingsTile final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTile)

public:
    SettingsTile(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setLeading(QWidget* widget);
    void setTrailing(QWidget* widget);
    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHBoxLayout* m_row = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace quirevo
