#include "snack_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QToolButton>

#include "common/clock.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kOuterMargin = 12;
constexpr int kMaxWidth = 640;
constexpr int kRadius = 6;

} // namespace

SnackBar::SnackBar(QWidget* window, const QString& text, std::chrono::milliseconds duration)
    : QLabel(text, window)
    , m_window(window)
    , m_duration(duration) {
    setObjectName(u"snackBar"_s);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(16, 14, 16, 14);
    // A message must never pull the cursor out of the field the user is typing in.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    applyColours();

    window->installEventFilter(this);
}

SnackBar::~SnackBar() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void SnackBar::addAction(const QString& label, std::function<void()> action) {
    m_actionButton = new QToolButton(this);
    m_actionButton->setObjectName(u"snackBarAction"_s);
    m_actionButton->setText(label);
    m_actionButton->setAccessibleName(label);
    m_actionButton->setAutoRaise(true);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but showing the message does not move the focus there.
    m_actionButton->setFocusPolicy(Qt::TabFocus);
    QPalette palette = m_actionButton->palette();
    palette.setColor(QPalette::ButtonText, m_window->palette().color(QPalette::Highlight).lighter(160));
    m_actionButton->setPalette(palette);
    connect(m_actionButton, &QToolButton::clicked, this, [this, action = std::move(action)] {
        dismiss();
        if (action) {
            action();
        }
    });
    const QMargins margins = contentsMargins();
    setContentsMargins(margins.left(), margins.top(), m_actionButton->sizeHint().width() + 16, margins.bottom());
}

void SnackBar::dismiss() {
    if (m_dismissed) {
        return;
    }
    m_dismissed = true;
    hide();
    // Gone for anyone looking the message up by name, even before the deferred delete.
    setObjectName(QString());
    emit dismissed();
    deleteLater();
}

void SnackBar::applyColours() {
    // Inverse colours stand out on both the light and the dark theme.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_window->palette().color(QPalette::Window));
    setPalette(palette);
}

void SnackBar::place() {
    // A theme's padding counts only once the style sheet has been applied.
    ensurePolished();
    const int width = std::min(m_window->width() - 2 * kOuterMargin, kMaxWidth);
    int height = heightForWidth(width);
    if (m_actionButton) {
        height = std::max(height, m_actionButton->sizeHint().height() + 12);
    }
    height = std::max(height, 48);
    setGeometry((m_window->width() - width) / 2, m_window->height() - kOuterMargin - height, width, height);
    if (m_actionButton) {
        const QSize hint = m_actionButton->sizeHint();
        m_actionButton->setGeometry(width - hint.width() - 8, (height - hint.height()) / 2, hint.width(),
                                    hint.height());
    }
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && !m_dismissed) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        case QEvent::ChildAdded:
            // A widget added to the window later would cover the message.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
            break;
        case QEvent::PaletteChange:
            applyColours();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A theme gives the message its colours (its text colour comes with the style sheet, its
        // background as the palette's tooltip base). Without one: mostly the text colour with a
        // little of the window in it, dark grey on a light palette.
        const QColor text = m_window->palette().color(QPalette::WindowText);
        const QColor window = m_window->palette().color(QPalette::Window);
        const QColor background = qApp->styleSheet().isEmpty()
                                      ? QColor::fromRgbF(text.redF() * 0.8F + window.redF() * 0.2F,
                                                         text.greenF() * 0.8F + window.greenF() * 0.2F,
                                                         text.blueF() * 0.8F + window.blueF() * 0.2F)
                                      : m_window->palette().color(QPalette::ToolTipBase);
        // An outline keeps a dark message apart from a dark window.
        painter.setPen(qApp->styleSheet().isEmpty() ? QPen(Qt::NoPen) : QPen(m_window->palette().color(QPalette::Mid)));
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    QLabel::paintEvent(event);
}

SnackBar* showSnackBar(QWidget* anyWidgetInWindow, Clock& clock, const QString& text,
                       std::chrono::milliseconds duration, const QString& actionLabel, std::function<void()> action) {
    if (!anyWidgetInWindow) {
        return nullptr;
    }
    QWidget* window = anyWidgetInWindow->window();
    for (SnackBar* old : window->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        old->dismiss();
    }
    auto* bar = new SnackBar(window, text, duration);
    if (!actionLabel.isEmpty()) {
        bar->addAction(actionLabel, std::move(action));
    }
    bar->place();
    bar->show();
    bar->raise();
    clock.callAfter(duration, bar, [bar] { bar->dismiss(); });
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return bar;
}

SnackBar* showSnackBar(QWidget* anyWidgetInWindow, Clock& clock, const QString& text,
                       std::chrono::milliseconds duration) {
    return showSnackBar(anyWidgetInWindow, clock, text, duration, QString(), {});
}

} // namespace quirevo
