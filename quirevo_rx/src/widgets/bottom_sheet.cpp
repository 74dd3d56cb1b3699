/*
 * A frameless dialog that lies along the bottom edge of a window, as wide as that window, with a
 * title and buttons in one row. Callers add the contents first and then show it; an event filter
 * on the window keeps it in place while it is open.
 */
#include "bottom_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quirevo {

using namespace Qt::StringLiterals;

// Any widget will do, since its top-level window becomes the parent and the one that is blocked.
// With null there is no parent, and the sheet is never positioned by place().
BottomSheet::BottomSheet(QWidget* anyWidgetInWindow)
    : QDialog(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_window(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr) {
    setObjectName(u"bottomSheet"_s);
    setWindowModality(Qt::WindowModal);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 12, 16, 12);
    if (m_window) {
        m_window->installEventFilter(this);
    }
}

BottomSheet::~BottomSheet() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

QLabel* BottomSheet::addTitle(const QString& text) {
    auto* title = new QLabel(text, this);
    title->setObjectName(u"bottomSheetTitle"_s);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    // The title has stretch 2 and each button 1, so beside two buttons it gets about half of the
    // spare width.
    m_row->addWidget(title, 2);
    return title;
}

QAbstractButton* BottomSheet::addButton(const QString& objectName, const QIcon& icon, const QString& label) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addWidget(button, 1);
    return button;
}

void BottomSheet::showEvent(QShowEvent* event) {
    // Placed only now because the height depends on the title and buttons added since
    // construction.
    place();
    QDialog::showEvent(event);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        place();
    }
    // The event is only observed here, so the window still handles its own move or resize.
    return QDialog::eventFilter(watched, event);
}

void BottomSheet::place() {
    if (!m_window) {
        return;
    }
    const int height = sizeHint().height();
    // The sheet is a top-level window and needs screen coordinates. For a window 400 by 800 at
    // (100, 50) and a hint of 80, it goes to (100, 770) and measures 400 by 80.
    const QPoint bottomLeft = m_window->mapToGlobal(QPoint(0, m_window->height() - height));
    setGeometry(QRect(bottomLeft, QSize(m_window->width(), height)));
}

} // namespace quirevo
