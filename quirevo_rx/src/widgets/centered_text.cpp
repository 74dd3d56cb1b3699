/*
 * Sets up a label that centres and wraps its text between side margins.
 */
#include "centered_text.h"

namespace quirevo {

CenteredText::CenteredText(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(40, 0, 40, 0);
}

} // namespace quirevo
