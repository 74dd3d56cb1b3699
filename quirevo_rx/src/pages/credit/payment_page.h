#pragma once

#include <QUrl>
#include <QWidget>

namespace quirevo {

class WebView;

// The payment page inside the app (phones): the link of the top-up service in a web view. It
// reports once how the payment ended, by the address the payment service finally loads.
class PaymentPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentPage)

public:
    // Takes ownership of `view` and loads `link` in it.
    PaymentPage(const QUrl& link, WebView* view, QWidget* parent = nullptr);

signals:
    void finished(bool success);

private:
    void onLoaded(const QUrl& address);

    bool m_reported = false;
};

} // namespace quirevo
