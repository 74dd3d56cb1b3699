#include "form_fields.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

QFrame* makeCard(QWidget* parent, int width) {
    auto* card = new PreferredWidth<QFrame>(width, parent);
    card->setProperty("card", true);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

FormField addFormField(QWidget* parent, QVBoxLayout* layout, const QString& name, const QString& labelText) {
    FormField f;
    f.label = new QLabel(labelText, parent);
    f.field = new QLineEdit(parent);
    f.field->setObjectName(name);
    f.field->setAccessibleName(labelText);
    f.field->setMinimumHeight(36);
    f.label->setBuddy(f.field);

    f.error = new QLabel(parent);
    f.error->setObjectName(name + u"Error"_s);
    f.error->setProperty("error", true); // the theme's colour for errors
    f.error->setBuddy(f.field);
    f.error->setWordWrap(true);
    QFont small = f.error->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    f.error->setFont(small);
    f.error->hide();

    layout->addWidget(f.label);
    layout->addWidget(f.field);
    layout->addWidget(f.error);
    return f;
}

void showFieldError(QLabel* errorLabel, const std::optional<QString>& error) {
    errorLabel->setText(error.value_or(QString()));
    errorLabel->setVisible(error.has_value());
    if (QWidget* field = errorLabel->buddy()) {
        field->setAccessibleDescription(error.value_or(QString()));
    }
}

} // namespace quirevo
