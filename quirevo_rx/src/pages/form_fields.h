#pragma once

#include <QSize>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace quirevo {

// Pieces shared by the forms of the login and registration screens.

struct FormField {
    QLabel* label = nullptr;
    QLineEdit* field = nullptr;
    QLabel* error = nullptr; // named "<name>Error", hidden while there is nothing to say
};

// A widget that takes `width` where there is room and shrinks in a narrower window, as a fixed
// width inside a phone screen does. Place it with an alignment so that the layout honours the hint.
template <typename W>
class PreferredWidth final : public W {
public:
    template <typename... Args>
    explicit PreferredWidth(int width, Args&&... args)
        : W(std::forward<Args>(args)...)
        , m_width(width) {
        this->setMaximumWidth(width);
    }

    QSize sizeHint() const override { return {m_width, W::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        const QSize least = W::minimumSizeHint();
        return {std::min(m_width, least.width()), least.height()};
    }

private:
    int m_width;
};

// A frame that the theme draws as a card, `width` wide where there is room.
QFrame* makeCard(QWidget* parent, int width);

// A labelled line edit named `name` with its error line below, appended to `layout`.
FormField addFormField(QWidget* parent, QVBoxLayout* layout, const QString& name, const QString& labelText);

// Shows `error` under its field, or hides the line; screen readers get it as the field's description.
void showFieldError(QLabel* errorLabel, const std::optional<QString>& error);

} // namespace quirevo
