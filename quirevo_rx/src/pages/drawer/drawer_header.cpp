#include "drawer_header.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "pages/joblist/job_texts.h"
#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"

namespace quirevo {

using namespace Qt::StringLiterals;

DrawerHeader::DrawerHeader(UserBloc& user, QWidget* parent)
    : QWidget(parent)
    , m_picture(u":/images/drawer/screen.jpg"_s) {
    setObjectName(u"drawerHeader"_s);
    setFixedHeight(176);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addStretch();
    m_spinner = new BusyIndicator(this);
    layout->addWidget(m_spinner, 0, Qt::AlignLeft);
    m_name = new QLabel(this);
    m_name->setObjectName(u"drawerName"_s);
    m_name->setProperty("textStyle", u"headlineSmall"_s);
    m_email = new QLabel(this);
    m_email->setObjectName(u"drawerEmail"_s);
    m_credit = new QLabel(this);
    m_credit->setObjectName(u"drawerCredit"_s);
    for (QLabel* label : {m_name, m_email, m_credit}) {
        // Light text on the darkened picture, whatever the theme.
        label->setStyleSheet(u"color: #f5f5f5;"_s);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    m_email->setProperty("textStyle", u"bodyLarge"_s);
    m_credit->setProperty("textStyle", u"bodyLarge"_s);
    // Until the account has been loaded (offline, say), only the spinner shows: no e-mail and a
    // credit of 0 would read as facts.
    for (QLabel* label : {m_name, m_email, m_credit}) {
        label->hide();
    }
    m_email->setText(tr("Keine E-Mail eingestellt"));
    m_credit->setText(tr("Restliches Guthaben: %1").arg(euroText(0)));

    auto draw = [this](const UserState::Ptr& state) {
        if (!state->isResult || !state->value) {
            return;
        }
        const User& account = *state->value;
        m_spinner->hide();
        m_name->setText(account.name);
        for (QLabel* label : {m_name, m_email, m_credit}) {
            label->show();
        }
        m_email->setText(account.email.isEmpty() ? tr("Keine E-Mail eingestellt") : account.email);
        m_credit->setText(tr("Restliches Guthaben: %1").arg(euroText(account.credit)));
    };
    draw(user.state());
    user.listen(this, draw);
}

void DrawerHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_picture.isNull()) {
        painter.drawPixmap(rect(), m_picture);
    } else {
        painter.fillRect(rect(), palette().color(QPalette::Highlight));
    }
    painter.fillRect(rect(), QColor(0, 0, 0, kTintAlpha));
}

} // namespace quirevo
