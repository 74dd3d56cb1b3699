#include "login_page.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "login_form.h"
#include "register_page.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/painted_icons.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kLogoWidth = 175;
constexpr int kLogoRadius = 24;
constexpr int kFloatingMargin = 16;

// The app's mark: its name on a rounded tile.
class Logo final : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent) {
        setObjectName(u"logo"_s);
        setAccessibleName(u"Orbel Quirevo"_s);
        setFixedSize(kLogoWidth, 132);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), kLogoRadius, kLogoRadius);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
        gradient.setColorAt(1, QColor(0x2A, 0x9D, 0x8F));
        p.fillPath(tile, gradient);

        // A sheet of paper leaving a printer slot.
        p.setPen(QPen(QColor(255, 255, 255, 230), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF slot(width() / 2.0 - 28, 22, 56, 18);
        p.drawRoundedRect(slot, 5, 5);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(slot.center().x() - 16, slot.bottom() - 4, 32, 22));

        p.setPen(Qt::white);
        QFont font = this->font();
        font.setPixelSize(24);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.drawText(QRectF(0, 66, width(), 30), Qt::AlignCenter, u"Orbel"_s);
        font.setPixelSize(20);
        font.setWeight(QFont::Normal);
        font.setLetterSpacing(QFont::PercentageSpacing, 108);
        p.setFont(font);
        p.drawText(QRectF(0, 94, width(), 26), Qt::AlignCenter, u"Quirevo"_s);
    }
};

} // namespace

LoginPage::LoginPage(AuthBloc& bloc, Clock& clock, std::optional<QString> message, TargetPlatform platform,
                     QWidget* parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_clock(clock)
    , m_message(std::move(message))
    , m_scroll(new QScrollArea(this)) {
    setObjectName(u"loginPage"_s);

    buildContent();
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    buildRegisterButton();
    setFocusProxy(m_form->usernameField());

    // Only a phone asks: a desktop keyboard covers nothing, and Qt's Wayland plug-in crashes when
    // asked on a compositor without a seat.
    if (QInputMethod* inputMethod = QGuiApplication::inputMethod(); inputMethod && isMobile(platform)) {
        connect(inputMethod, &QInputMethod::visibleChanged, this, &LoginPage::updateRegisterButton);
        m_inputMethod = inputMethod;
    }
    updateRegisterButton();
    scheduleMessage();
}

// The form, with the help button above it.
void LoginPage::buildContent() {
    // In the scroll area before it is filled: setWidget() lays the content out, which styles every
    // widget in it, and each later move of the page to its place in the window styles them again.
    auto* content = new QWidget;
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);

    // Created first so that Tab walks through the form before it reaches the help button.
    m_form = new LoginForm(m_bloc, content);
    m_helpButton = makeIconButton(content, u"help"_s, icons::help(), 28, tr("Anleitung"));
    m_helpButton->setCursor(Qt::PointingHandCursor);
    connect(m_helpButton, &QToolButton::clicked, this, &LoginPage::helpRequested);
    auto* helpRow = new QHBoxLayout;
    helpRow->addStretch();
    helpRow->addWidget(m_helpButton);
    column->addLayout(helpRow);
    column->addWidget(new Logo(content), 0, Qt::AlignHCenter);
    column->addSpacing(28);
    column->addWidget(m_form, 0, Qt::AlignHCenter);
    column->addStretch();
    // Room to scroll the login button out from under the floating button.
    column->addSpacing(72);
}

// Floats at the bottom; hidden while an on-screen keyboard covers it.
void LoginPage::buildRegisterButton() {
    m_registerButton = new QPushButton(tr("Registrieren"), this);
    m_registerButton->setObjectName(u"register"_s);
    m_registerButton->setAccessibleName(tr("Registrieren"));
    m_registerButton->setProperty("floating", true);
    m_registerButton->setMinimumHeight(48);
    m_registerButton->setCursor(Qt::PointingHandCursor);
    connect(m_registerButton, &QPushButton::clicked, this, &LoginPage::openRegistration);
}

// The message the page opened with shows a second later, once the page is visible.
void LoginPage::scheduleMessage() {
    if (m_message) {
        m_clock.callAfter(1s, this, [this] {
            m_messageDue = true;
            if (isVisible()) {
                showMessage();
            }
        });
    }
}

void LoginPage::openRegistration() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->push(new RegisterPage(m_bloc, m_clock));
    }
}

void LoginPage::showMessage() {
    if (m_messageDue && m_message) {
        m_messageDue = false;
        showSnackBar(this, m_clock, *std::exchange(m_message, std::nullopt), 3s);
    }
}

// An on-screen keyboard covers the bottom of the screen, where the floating button sits.
void LoginPage::updateRegisterButton() {
    m_registerButton->setVisible(!(m_inputMethod && m_inputMethod->isVisible()));
    placeRegisterButton();
}

void LoginPage::placeRegisterButton() {
    const QSize hint = m_registerButton->sizeHint().expandedTo(QSize(150, 48));
    const int left = width() - hint.width() - kFloatingMargin;
    int bottom = height() - kFloatingMargin;
    // Like a phone's floating button, it moves up while a message at the bottom would cover it.
    QWidget* window = this->window();
    for (SnackBar* bar : window->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible()) {
            continue;
        }
        connect(bar, &SnackBar::dismissed, this, &LoginPage::placeRegisterButton,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        const QRect area(mapFrom(window, bar->geometry().topLeft()), bar->size());
        if (area.left() < left + hint.width() && area.right() > left) {
            bottom = std::min(bottom, area.top() - 8);
        }
    }
    m_registerButton->setGeometry(left, bottom - hint.height(), hint.width(), hint.height());
    m_registerButton->raise();
}

bool LoginPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && (event->type() == QEvent::ChildAdded || event->type() == QEvent::Resize)) {
        // Queued: a message being added is not placed yet.
        QMetaObject::invokeMethod(this, &LoginPage::placeRegisterButton, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void LoginPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRegisterButton();
}

void LoginPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_watchedWindow != window()) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    placeRegisterButton();
    // Whenever the login screen appears, typing goes to the user name.
    m_form->usernameField()->setFocus(Qt::OtherFocusReason);
    // A message that came due while the registration screen covered this one.
    showMessage();
}

} // namespace quirevo
