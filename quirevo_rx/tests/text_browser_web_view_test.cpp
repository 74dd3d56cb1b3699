#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <httplib.h>

#include "eventually.h"
#include "platform/text_browser_web_view.h"
#include "test_certificates.h"
#include "test_https_server.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::TestCertificates;
using test::TestHttpsServer;

// Encodes a small picture in memory, so the tests need no image file on disk.
std::string pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The light view against a small HTTPS site: two pages with a link, an image, a redirect.
class TextBrowserWebViewTest : public ::testing::Test {
protected:
    TextBrowserWebViewTest() {
        // The handler keeps only the pointer to the text, which is fine for the string literals
        // passed here but not for a temporary buffer.
        const auto html = [](const char* body) {
            return [body](const httplib::Request&, httplib::Response& r) { r.set_content(body, "text/html"); };
        };
        // The link is relative: against /guide/ it becomes /guide/drucken. Without the slash at
        // the end of the page's address it would become /drucken, which has no route.
        server.route("GET", "/guide/",
                     html("<h1>Anleitung</h1><p><a href=\"drucken\">Drucken</a></p>"
                          "<img src=\"/logo.png\">"));
        server.route("GET", "/guide/drucken", html("<h1>Drucken</h1>"));
        server.route("GET", "/old",
                     [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/guide/drucken", 302); });
        server.route("GET", "/logo.png",
                     [](const httplib::Request&, httplib::Response& r) { r.set_content(pngBytes(), "image/png"); });
        // Answers with success but with a type that is not a web page, so the view has to judge by
        // more than the status.
        server.route("GET", "/file.pdf", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("%PDF-1.4", "application/pdf");
        });
        // The error page has a body of its own, which must not replace the page on show.
        server.route("GET", "/missing", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("<h1>weg</h1>", "text/html");
        });
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The certificate is added to a copy of the default configuration, so only this view
        // accepts the test server.
        ssl.addCaCertificates(QSslCertificate::fromPath(certificates.caFile()));
        view = std::make_unique<TextBrowserWebView>(nullptr, ssl);
    }

    QUrl at(const QString& path) const { return QUrl(u"https://"_s + server.host() + path); }

    // Loads through `start` and waits for the outcome; gives the address that finished, or empty.
    QUrl outcomeOf(const std::function<void()>& start) {
        // Both spies are in place before the load starts, so an outcome reported during start() is
        // counted too.
        QSignalSpy finished(view.get(), &WebView::loadFinished);
        QSignalSpy failed(view.get(), &WebView::loadFailed);
        start();
        if (!QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 10000)) {
            ADD_FAILURE() << "no outcome";
            return {};
        }
        // A failed load and a timeout both give an empty address, but the timeout has also
        // recorded a failure, so a test that expects an empty address cannot pass by waiting in
        // vain.
        return finished.isEmpty() ? QUrl() : finished.first().first().toUrl();
    }

    QString shownText() const { return view->findChild<QTextBrowser*>(u"webContent"_s)->toPlainText(); }

    // The order matters: the server is built from the certificates, and the view, declared last,
    // is destroyed first, while the server still exists.
    TestCertificates certificates;
    TestHttpsServer server{certificates};
    std::unique_ptr<TextBrowserWebView> view;
};

TEST_F(TextBrowserWebViewTest, ReportsCreatedOnce) {
    QSignalSpy created(view.get(), &WebView::created);
    ASSERT_TRUE(test::becomes([&] { return created.count(); }, 1));
    ASSERT_TRUE(test::pendingRan()) << "a second report would have been on its way";
    EXPECT_EQ(created.count(), 1);
}

TEST_F(TextBrowserWebViewTest, FollowsALinkAndGoesBack) {
    EXPECT_EQ(outcomeOf([&] { view->load(at(u"/guide/"_s)); }), at(u"/guide/"_s));
    EXPECT_TRUE(shownText().contains(u"Anleitung"_s));
    EXPECT_FALSE(view->canGoBack());

    auto* browser = view->findChild<QTextBrowser*>(u"webContent"_s);
    // Raises the browser's own signal in place of a mouse click, with the address as the page
    // writes it, so the view must resolve it against the current page.
    EXPECT_EQ(outcomeOf([&] { emit browser->anchorClicked(QUrl(u"drucken"_s)); }), at(u"/guide/drucken"_s));
    EXPECT_TRUE(shownText().contains(u"Drucken"_s));
    EXPECT_TRUE(view->canGoBack());

    EXPECT_EQ(outcomeOf([&] { view->back(); }), at(u"/guide/"_s));
    // Going back uses up the history entry instead of adding a new one.
    EXPECT_FALSE(view->canGoBack());
    EXPECT_EQ(view->url(), at(u"/guide/"_s));
}

TEST_F(TextBrowserWebViewTest, FetchesTheImagesOfAPage) {
    ASSERT_EQ(outcomeOf([&] { view->load(at(u"/guide/"_s)); }), at(u"/guide/"_s));
    auto* document = view->findChild<QTextBrowser*>(u"webContent"_s)->document();
    // The image may arrive after the page has finished, hence the wait. It is looked up under the
    // address written in the page, not the full one.
    ASSERT_TRUE(test::eventually(
        [&] { return !document->resource(QTextDocument::ImageResource, QUrl(u"/logo.png"_s)).isNull(); }));
}

TEST_F(TextBrowserWebViewTest, ARedirectFinishesWithTheFinalAddress) {
    EXPECT_EQ(outcomeOf([&] { view->load(at(u"/old"_s)); }), at(u"/guide/drucken"_s));
    EXPECT_EQ(view->url(), at(u"/guide/drucken"_s));
}

TEST_F(TextBrowserWebViewTest, FailuresLeaveTheShownPageAndHistoryAlone) {
    ASSERT_EQ(outcomeOf([&] { view->load(at(u"/guide/"_s)); }), at(u"/guide/"_s));
    for (const QString& path : {u"/missing"_s, u"/file.pdf"_s}) {
        EXPECT_EQ(outcomeOf([&] { view->load(at(path)); }), QUrl()) << path.toStdString();
        // Address, history and text must all stay those of the last page that loaded, after each
        // of the two failures.
        EXPECT_EQ(view->url(), at(u"/guide/"_s));
        EXPECT_FALSE(view->canGoBack());
        EXPECT_TRUE(shownText().contains(u"Anleitung"_s));
    }
}

} // namespace
} // namespace quirevo
