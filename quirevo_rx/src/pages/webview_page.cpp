#include "webview_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "open_externally.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/page_top_bar.h"
#include "widgets/painted_icons.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The menu's one entry: three icon buttons in a row. Left and right move between them, Enter
// presses one, so the menu works without a mouse too.
class ActionRow final : public QWidget {
public:
    explicit ActionRow(QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(4);
    }

    // The event filter lets the row see key presses before the button does. The order of the calls
    // is the order in which the arrow keys move.
    QToolButton* addButton(const QString& name, const QString& tip, const QIcon& icon) {
        QToolButton* button = makeIconButton(this, name, icon, 24, tip);
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
        layout()->addWidget(button);
        m_buttons.append(button);
        return button;
    }

    void focusFirst() {
        if (!m_buttons.isEmpty()) {
            m_buttons.first()->setFocus(Qt::PopupFocusReason);
        }
    }

protected:
    // Returning true keeps a key from the button, while false lets it through, so Tab and Space
    // work as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto index = m_buttons.indexOf(qobject_cast<QToolButton*>(watched));
        if (index < 0) {
            return false;
        }
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            // Adding the size first keeps the index from going negative: with three buttons, left
            // from 0 gives (0 + 3 - 1) % 3 = 2, the last one.
            m_buttons[(index + m_buttons.size() - 1) % m_buttons.size()]->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Right:
            m_buttons[(index + 1) % m_buttons.size()]->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() emits the same signal as the mouse, so both ways run the same handler.
            m_buttons[index]->click();
            return true;
        default:
            return false;
        }
    }

private:
    QList<QToolButton*> m_buttons;
};

} // namespace

WebviewPage::WebviewPage(const QString& title, const QUrl& address, UrlOpener& urlOpener, WebView* view, Clock& clock,
                         QWidget* parent)
    : QWidget(parent)
    , m_urlOpener(urlOpener)
    , m_clock(clock)
    , m_view(view)
    , m_currentAddress(address)
    , m_topBar(new PageTopBar(title, PageTopBar::Back::shown, this))
    , m_menuButton(makeIconButton(m_topBar, u"menu"_s, icons::more(), 24, tr("Menü")))
    , m_menu(new QMenu(this)) {
    setObjectName(u"webviewPage"_s);
    connect(m_topBar, &PageTopBar::backRequested, this, &WebviewPage::closePage);
    buildMenu();
    placeView();
    addShortcuts();
    m_view->load(address);
}

// The menu button and its row of actions.
void WebviewPage::buildMenu() {
    // Nothing to control before the view exists.
    m_menuButton->hide();
    m_topBar->addTrailing(m_menuButton);
    connect(m_menuButton, &QToolButton::clicked, this, &WebviewPage::openMenu);

    m_menu->setObjectName(u"webviewMenu"_s);
    m_menu->setAccessibleName(m_menuButton->accessibleName());
    auto* row = new ActionRow(m_menu);
    const struct {
        const char16_t* name;
        QString tip;
        QIcon icon;
        WebviewPageAction action;
    } entries[] = {
        {u"menuBack", tr("Zurück"), icons::back(), WebviewPageAction::back},
        {u"menuRefresh", tr("Aktualisieren"), icons::refresh(), WebviewPageAction::refresh},
        {u"menuOpen", tr("Im Browser öffnen"), icons::openInBrowser(), WebviewPageAction::open},
    };
    for (const auto& entry : entries) {
        QToolButton* button = row->addButton(QString::fromUtf16(entry.name), entry.tip, entry.icon);
        connect(button, &QToolButton::clicked, this, [this, action = entry.action] {
            m_menu->close();
            perform(action);
        });
    }
    auto* rowAction = new QWidgetAction(m_menu);
    rowAction->setDefaultWidget(row);
    m_menu->addAction(rowAction);
    connect(m_menu, &QMenu::aboutToShow, row, [row] {
        QMetaObject::invokeMethod(
            row, [row] { row->focusFirst(); }, Qt::QueuedConnection);
    });
}

void WebviewPage::placeView() {
    m_view->setParent(this);
    m_view->setObjectName(u"webView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    connect(m_view, &WebView::created, this, &WebviewPage::onCreated);
    connect(m_view, &WebView::loadFinished, this, [this](const QUrl& url) { m_currentAddress = url; });
    connect(m_view, &WebView::loadFailed, this, [this] {
        showSnackBar(this, m_clock,
                     tr("Die Seite konnte nicht geladen werden, bitte versuche es in einem Moment noch mal."), 4s);
    });
}

void WebviewPage::addShortcuts() {
    const struct {
        QKeySequence key;
        std::function<void()> run;
    } shortcuts[] = {
        {QKeySequence(QKeySequence::Refresh), [this] { perform(WebviewPageAction::refresh); }},
        {QKeySequence(Qt::Key_Escape), [this] { closePage(); }},
    };
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(s.key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, s.run);
    }
}

void WebviewPage::onCreated() {
    m_created = true;
    m_menuButton->show();
}

void WebviewPage::openMenu() {
    if (!m_created) {
        return;
    }
    // popup() takes the top left corner, so the menu's width is subtracted to line up the right
    // edges: with the button ending at x = 800 and a menu 130 wide, the menu starts at 670.
    const QPoint corner = m_menuButton->mapToGlobal(QPoint(m_menuButton->width(), m_menuButton->height()));
    m_menu->popup(corner - QPoint(m_menu->sizeHint().width(), 0));
}

void WebviewPage::perform(WebviewPageAction action) {
    if (!m_created) {
        return;
    }
    switch (action) {
    case WebviewPageAction::back:
        if (m_view->canGoBack()) {
            m_view->back();
        }
        break;
    case WebviewPageAction::refresh:
        m_view->reload();
        break;
    case WebviewPageAction::open:
        m_urlOpener.openUrlWatched(m_currentAddress, [page = QPointer(this), &clock = m_clock, url = m_currentAddress] {
            sayAddressNotOpened(page, clock, url);
        });
        break;
    }
}

bool WebviewPage::onBack() {
    if (!m_created || !m_view->canGoBack()) {
        return false;
    }
    m_view->back();
    return true;
}

void WebviewPage::closePage() {
    Navigator* navigator = Navigator::of(this);
    // pop() names no page, so without this check a late call could remove a page lying above this
    // one.
    if (navigator && navigator->top() == this) {
        navigator->pop();
    }
}

} // namespace quirevo
