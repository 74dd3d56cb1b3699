/*
 * Shows the payment link in a web view under a top bar and watches the addresses it loads. The
 * first cancel or success address emits finished once; closing the page is left to the receiver.
 */
#include "payment_page.h"

#include <QVBoxLayout>

#include "console.h"
#include "platform/web_view.h"
#include "widgets/page_frame.h"
#include "widgets/page_top_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PaymentPage::PaymentPage(const QUrl& link, WebView* view, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"paymentPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* topBar = new PageTopBar(tr("PayPal Bezahlvorgang"), PageTopBar::Back::shown, this);
    // Going back closes the page without emitting finished by itself.
    connect(topBar, &PageTopBar::backRequested, this, [this] { closePage(this); });
    layout->addWidget(topBar);
    view->setParent(this);
    view->setObjectName(u"paymentView"_s);
    layout->addWidget(view, 1);
    setFocusProxy(view);
    // Connected before load, so the first address is not missed.
    connect(view, &WebView::loadFinished, this, &PaymentPage::onLoaded);
    view->load(link);
}

void PaymentPage::onLoaded(const QUrl& address) {
    if (m_reported) {
        return;
    }
    const QString text = address.toString();
    if (text.contains(u"/aufwerter/cancel"_s)) {
        writeConsole(u"payment got cancelled"_s);
        // Set before the signal, so a load finishing while receivers run cannot report again.
        m_reported = true;
        emit finished(false);
    } else if (text.contains(u"/aufwerter/success"_s)) {
        writeConsole(u"payment was success"_s);
        m_reported = true;
        emit finished(true);
    }
}

} // namespace quirevo
