#pragma once

#include <QString>
#include <optional>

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

// A frame that the theme draws as a card.
QFrame* makeCard(QWidget* parent);

// A labelled line edit named `name` with its error line below, appended to `layout`.
FormField addFormField(QWidget* parent, QVBoxLayout* layout, const QString& name, const QString& labelText);

// Shows `error` under its field, or hides the line; screen readers get it as the field's description.
void showFieldError(QLabel* errorLabel, const std::optional<QString>& error);

} // namespace quirevo
