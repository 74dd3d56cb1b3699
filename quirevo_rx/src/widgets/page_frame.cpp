/*
 * Lays out a page as a top bar over a scroll area and returns pointers to the parts, which Qt's
 * parent links tie to the page's lifetime. The back button and Escape both end in closePage().
 * That function finds the enclosing Navigator and pops the page.
 */
#include "page_frame.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "navigator.h"
#include "page_top_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;

PageFrame buildPageFrame(QWidget* page, const QString& title) {
    PageFrame frame;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame.topBar = new PageTopBar(title, PageTopBar::Back::shown, page);
    QObject::connect(frame.topBar, &PageTopBar::backRequested, page, [page] { closePage(page); });
    layout->addWidget(frame.topBar);

    frame.scroll = new QScrollArea(page);
    frame.scroll->setObjectName(u"pageScroll"_s);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the viewport's width, which the centring below depends on.
    frame.scroll->setWidgetResizable(true);
    auto* outer = new QWidget(frame.scroll);
    auto* centring = new QHBoxLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    frame.content = new QWidget(outer);
    frame.content->setObjectName(u"pageColumn"_s);
    frame.content->setMaximumWidth(PageFrame::kMaxWidth);
    // The column takes nearly all the width up to its maximum; beyond it the two sides share the rest.
    centring->addStretch(1);
    // With 1000 pixels to share, 1:1000:1 would give the column about 998; its maximum holds it at
    // 768 and each side gets about 116.
    centring->addWidget(frame.content, 1000);
    centring->addStretch(1);
    frame.column = new QVBoxLayout(frame.content);
    frame.column->setContentsMargins(0, 0, 0, 0);
    frame.column->setSpacing(0);
    frame.scroll->setWidget(outer);
    layout->addWidget(frame.scroll, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    // Escape works only while the focus is on the page or inside it; Navigator::push() puts it
    // there.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, [page] { closePage(page); });
    return frame;
}

void closePage(QWidget* page) {
    Navigator* navigator = Navigator::of(page);
    // A popped page stays a child of the navigator until its deferred deletion, so a second
    // request still finds the navigator and must not pop the page beneath.
    if (navigator && navigator->top() == page) {
        navigator->pop();
    }
}

} // namespace quirevo
