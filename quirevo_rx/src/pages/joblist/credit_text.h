#pragma once

#include <QAbstractButton>

class QLabel;

namespace quirevo {

class UserBloc;

// The account's credit: a small "Guthaben" above the amount. Keeps the last credit it saw while
// the user unit is busy or failed. Clicking it (or Enter/Space) emits clicked().
class CreditText final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreditText)

public:
    explicit CreditText(UserBloc& user, QWidget* parent = nullptr);

    QString creditText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_caption = nullptr;
    QLabel* m_amount = nullptr;
};

} // namespace quirevo
