#pragma once

#include <QUrl>
#include <QWidget>

#include "widgets/back_handler.h"

class QMenu;
class QToolButton;

namespace quirevo {

class Clock;

class PageTopBar;
class UrlOpener;
class WebView;

enum class WebviewPageAction { back, refresh, open };

// A web page inside the app, with a title bar and a small menu: back in the page's history,
// reload, and open the page in the system's browser.
class WebviewPage final : public QWidget, public BackHandler {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebviewPage)

public:
    // Takes ownership of `view` and loads `address` in it. `urlOpener` and `clock` must outlive the page.
    WebviewPage(const QString& title, const QUrl& address, UrlOpener& urlOpener, WebView* view, Clock& clock,
                QWidget* parent = nullptr);

    // The address of the page that finished loading last; the given address until then.
    QUrl currentAddress() const { return m_currentAddress; }

    void perform(WebviewPageAction action);
    // The back action goes back in the page's history; on its first page it leaves the page.
    bool onBack() override;

private:
    void buildMenu();
    void placeView();
    void addShortcuts();
    void onCreated();
    void openMenu();
    void closePage();

    UrlOpener& m_urlOpener;
    Clock& m_clock;
    WebView* m_view = nullptr;
    QUrl m_currentAddress;
    bool m_created = false;
    PageTopBar* m_topBar = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace quirevo
