#pragma once

#include <QWidget>

class QLabel;

namespace quirevo {

class UserBloc;

// The account at the top of the drawer: name, e-mail and remaining credit on the header
// picture. Shows a spinner instead of the name until the user unit has given a result.
class DrawerHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawerHeader)

public:
    static constexpr int kTintAlpha = 66; // 26 % black over the picture

    explicit DrawerHeader(UserBloc& user, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QWidget* m_spinner = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_email = nullptr;
    QLabel* m_credit = nullptr;
};

} // namespace quirevo
