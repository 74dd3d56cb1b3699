/*
 * Fetches pages over the network and shows them in a QTextBrowser that loads nothing by itself.
 * load, back, reload and followed links go through fetch; its reply reaches pageArrived, which
 * lets showContent display the body and then updates the history. The history therefore changes
 * after a page has been shown, not when it is requested. m_pending marks the one page request that
 * still counts, and m_page ties image replies to the page that asked for them.
 */
#include "text_browser_web_view.h"

#include <QImage>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

// Resources come only from what this view fetched itself: a page must not pull in local files.
class Browser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    // With nothing returned here, the document has just the pictures that showContent and
    // fetchImages put in with addResource.
    QVariant loadResource(int /*type*/, const QUrl& /*name*/) override { return {}; }
};

// Parameters are cut off, so "Text/HTML; charset=utf-8" becomes "text/html". Without a header, as
// for a local file, the type is guessed from the address.
QString mimeTypeOf(QNetworkReply* reply, const QUrl& url) {
    const QString header = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (!header.isEmpty()) {
        return header.section(u';', 0, 0).trimmed().toLower();
    }
    return QMimeDatabase().mimeTypeForUrl(url).name();
}

// The charset in the header wins if Qt knows it. Otherwise HTML is searched for its own
// declaration and other text is read as UTF-8.
QString decodeText(QNetworkReply* reply, const QByteArray& data, bool html) {
    static const QRegularExpression charset(u"charset\\s*=\\s*\"?([\\w-]+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QString header = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (const auto match = charset.match(header); match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid()) {
            return decoder.decode(data);
        }
    }
    QStringDecoder decoder = html ? QStringDecoder::decoderForHtml(data) : QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(data);
}

bool isWebScheme(const QUrl& url) {
    return url.scheme() == u"https"_s || url.scheme() == u"http"_s;
}

} // namespace

TextBrowserWebView::TextBrowserWebView(QWidget* parent, const QSslConfiguration& ssl)
    : WebView(parent)
    , m_browser(new Browser(this))
    , m_network(new QNetworkAccessManager(this))
    , m_ssl(ssl) {
    m_browser->setObjectName(u"webContent"_s);
    // A click then just emits anchorClicked, and followLink decides what happens; otherwise the
    // browser would try to open the target itself.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setFocusProxy(m_browser);

    // Redirects are followed, but not from https down to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // The time is in milliseconds: a transfer that stalls for 30 seconds is aborted and ends in
    // pageArrived as an error.
    m_network->setTransferTimeout(30000);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &TextBrowserWebView::followLink);
    // Queued, so that whoever constructs the view can still connect to created() before it is
    // emitted.
    QMetaObject::invokeMethod(
        this, [this] { emit created(); }, Qt::QueuedConnection);
}

TextBrowserWebView::~TextBrowserWebView() {
    if (m_pending) {
        // abort() emits finished at once, so the connection is cut first; otherwise pageArrived
        // would run on a view that is being destroyed.
        m_pending->disconnect(this);
        m_pending->abort();
    }
}

void TextBrowserWebView::load(const QUrl& url) {
    fetch(url, Move::forward);
}

void TextBrowserWebView::back() {
    if (canGoBack()) {
        // With the history A, B, C this requests B; C stays the current page until B has arrived.
        fetch(m_history[m_history.size() - 2], Move::back);
    }
}

void TextBrowserWebView::reload() {
    if (!m_history.isEmpty()) {
        fetch(m_history.last(), Move::stay);
    }
}

void TextBrowserWebView::fetch(const QUrl& url, Move move) {
    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    // Bypasses the cache, so that a reload shows the page as the server has it now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The new reply must be in m_pending before the earlier one is aborted. The abort runs
    // pageArrived for the earlier reply straight away, which then sees that it has been replaced
    // and stays silent; in the other order it would emit loadFailed.
    QPointer<QNetworkReply> earlier = m_pending;
    m_pending = m_network->get(request);
    QNetworkReply* reply = m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply, move] { pageArrived(reply, move); });
    if (earlier) {
        earlier->abort();
    }
}

void TextBrowserWebView::pageArrived(QNetworkReply* reply, Move move) {
    reply->deleteLater();
    if (reply != m_pending) {
        return; // replaced by a newer request
    }
    m_pending = nullptr;
    const QUrl url = reply->url();
    // A network error or a type that cannot be shown leaves the history as it was, so url() still
    // gives the last page that loaded.
    if (reply->error() != QNetworkReply::NoError || !showContent(reply, url)) {
        emit loadFailed(url);
        return;
    }
    switch (move) {
    case Move::forward:
        m_history.append(url);
        break;
    case Move::back:
        // A, B, C becomes A, B, with B's address replaced by the one reached after redirects. Two
        // entries are sure to be there: back() checked it, and a request made since would have
        // replaced this one.
        m_history.removeLast();
        m_history.last() = url;
        break;
    case Move::stay:
        if (m_history.isEmpty()) {
            m_history.append(url);
        } else {
            m_history.last() = url;
        }
        break;
    }
    emit loadFinished(url);
}

// Returns false for content it cannot display, which pageArrived reports as loadFailed.
bool TextBrowserWebView::showContent(QNetworkReply* reply, const QUrl& url) {
    const QString mimeType = mimeTypeOf(reply, url);
    const QByteArray body = reply->readAll();
    // Raised before fetchImages runs, so that its requests carry the new page's number and replies
    // with an older number are dropped.
    ++m_page;
    if (mimeType == u"text/html"_s || mimeType == u"application/xhtml+xml"_s) {
        m_browser->setHtml(decodeText(reply, body, true));
        m_browser->document()->setBaseUrl(url);
        m_browser->document()->setDocumentMargin(16);
        fetchImages(url);
    } else if (mimeType.startsWith(u"text/"_s)) {
        m_browser->setPlainText(decodeText(reply, body, false));
        m_browser->document()->setDocumentMargin(16);
    } else if (mimeType.startsWith(u"image/"_s)) {
        const QImage image = QImage::fromData(body);
        // Checked before the browser is cleared, so a picture that cannot be decoded leaves the
        // previous page on screen.
        if (image.isNull()) {
            return false;
        }
        m_browser->clear();
        // The picture is stored under the page's address and inserted by that same name, which is
        // how the document finds it.
        m_browser->document()->addResource(QTextDocument::ImageResource, url, image);
        m_browser->textCursor().insertImage(url.toString());
    } else {
        return false; // nothing this view can show (a PDF, a download)
    }
    if (url.hasFragment()) {
        m_browser->scrollToAnchor(url.fragment());
    }
    return true;
}

// Collects the image names from the laid-out text into a set, so a picture used several times is
// requested once.
void TextBrowserWebView::fetchImages(const QUrl& pageUrl) {
    QSet<QString> names;
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                names.insert(format.toImageFormat().name());
            }
        }
    }
    for (const QString& name : std::as_const(names)) {
        const QUrl source = pageUrl.resolved(QUrl(name));
        // A web page may take pictures from http, https or data addresses, but a file address in
        // it is skipped. A local page passes the first test and may load local pictures too.
        if (source.scheme() != pageUrl.scheme() && !isWebScheme(source) && source.scheme() != u"data"_s) {
            continue;
        }
        QNetworkRequest request(source);
        request.setSslConfiguration(m_ssl);
        QNetworkReply* reply = m_network->get(request);
        // The document looks resources up by their address resolved against the page's.
        connect(reply, &QNetworkReply::finished, this, [this, reply, source, page = m_page] {
            reply->deleteLater();
            if (page != m_page || reply->error() != QNetworkReply::NoError) {
                return;
            }
            const QImage image = QImage::fromData(reply->readAll());
            if (image.isNull()) {
                return;
            }
            QTextDocument* document = m_browser->document();
            document->addResource(QTextDocument::ImageResource, source, image);
            // The text was laid out before the picture's size was known, so the whole document is
            // laid out again.
            document->markContentsDirty(0, document->characterCount());
        });
    }
}

// Links that pass neither test below, such as a mailto link on a web page, do nothing.
void TextBrowserWebView::followLink(const QUrl& link) {
    const QUrl current = url();
    const QUrl target = current.resolved(link);
    // The two addresses differ at most in the fragment, so this is a jump within the shown page:
    // it scrolls without a request and adds nothing to the history.
    if (target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment) && target.hasFragment()) {
        m_browser->scrollToAnchor(target.fragment());
        return;
    }
    // A page from the web may link only to the web; a local page may also link to local files.
    if (isWebScheme(target) || target.scheme() == current.scheme()) {
        load(target);
    }
}

} // namespace quirevo
