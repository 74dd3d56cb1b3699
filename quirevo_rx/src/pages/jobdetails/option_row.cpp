/*
 * Builds one tappable row from an icon label, a wrapping text that takes the spare width and an
 * optional control, then turns mouse releases and three keys into the same tapped() signal.
 */
#include "option_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace quirevo {

OptionRow::OptionRow(const QString& label, std::optional<icons::Material> icon, QWidget* control, QWidget* parent)
    : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setMinimumHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(16);
    auto* iconLabel = new QLabel(this);
    iconLabel->setFixedSize(24, 24);
    if (icon) {
        iconLabel->setPixmap(icons::material(*icon).pixmap(24, 24));
    }
    // The label goes in even without an icon, so its fixed 24 pixels keep the texts of all rows
    // aligned.
    row->addWidget(iconLabel);
    auto* text = new QLabel(label, this);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (control) {
        control->setParent(this);
        row->addWidget(control);
    }
}

void OptionRow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the row, after dragging away, cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped();
    }
    QFrame::mouseReleaseEvent(event);
}

void OptionRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit tapped();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace quirevo
