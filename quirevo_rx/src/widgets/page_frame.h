#pragma once

#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quirevo {

class PageTopBar;

// The frame of a screen that opens above the home screen: a top bar with a back button, and
// below it a column at most 768 wide, centred, that scrolls when the content is taller.
struct PageFrame {
    static constexpr int kMaxWidth = 768;

    PageTopBar* topBar = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};

// Builds the frame into `page` (which must have no layout yet). The back button and Escape close
// the page.
PageFrame buildPageFrame(QWidget* page, const QString& title);

// Removes `page` from its navigator when it is the page on top.
void closePage(QWidget* page);

} // namespace quirevo
