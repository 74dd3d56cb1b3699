/*
 * Shows the credit as a button made of two labels, a caption and the amount. A single lambda draws
 * the state found at construction and each later one from the user unit. The amount label itself
 * holds the last credit, and creditText() reads it back from there.
 */
#include "credit_text.h"

#include <QLabel>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include "job_texts.h"
#include "user/user_bloc.h"

namespace quirevo {

using namespace Qt::StringLiterals;

CreditText::CreditText(UserBloc& user, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(u"creditText"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    m_caption = new QLabel(tr("Guthaben"), this);
    m_caption->setProperty("textStyle", u"bodyMedium"_s);
    m_amount = new QLabel(euroText(0), this);
    m_amount->setObjectName(u"creditAmount"_s);
    m_amount->setProperty("textStyle", u"titleLarge"_s);
    for (QLabel* label : {m_caption, m_amount}) {
        label->setAlignment(Qt::AlignRight);
        // Lets clicks on the labels reach the button beneath them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    auto draw = [this](const UserState::Ptr& state) {
        if (state->isResult && state->value) {
            m_amount->setText(euroText(state->value->credit));
            setAccessibleName(tr("Guthaben %1").arg(m_amount->text()));
        }
    };
    // Names the initial zero amount, because draw() changes nothing when the first state has no
    // result.
    setAccessibleName(tr("Guthaben %1").arg(m_amount->text()));
    draw(user.state());
    user.listen(this, draw);
}

QString CreditText::creditText() const {
    return m_amount->text();
}

QSize CreditText::sizeHint() const {
    return layout()->sizeHint();
}

// The labels paint themselves, so only the focus frame is left to draw.
void CreditText::paintEvent(QPaintEvent*) {
    if (hasFocus()) {
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

} // namespace quirevo
