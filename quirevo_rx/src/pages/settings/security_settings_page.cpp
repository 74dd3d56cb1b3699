#include "security_settings_page.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "token_list_model.h"
#include "token_tile.h"
#include "tokens/tokens_bloc.h"
#include "user/user_bloc.h"
#include "widgets/context_menu.h"
#include "widgets/icon_button.h"
#include "widgets/page_frame.h"
#include "widgets/page_top_bar.h"
#include "widgets/painted_icons.h"
#include "widgets/pull_to_refresh.h"

namespace quirevo {

using namespace Qt::StringLiterals;

SecuritySettingsPage::SecuritySettingsPage(const AppScope&, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_units(units) {
    setObjectName(u"page:/settings/security"_s);
    const PageFrame frame = buildPageFrame(this, tr("Angemeldete Geräte"));
    QToolButton* menuButton = makeIconButton(frame.topBar, u"devicesMenu"_s, icons::more(), 24, tr("Mehr"));
    QMenu* menu = addIconButtonMenu(menuButton, u"devicesMenuEntries"_s);
    menu->addAction(tr("Alle anderen Geräte ausloggen"), this, [this] { onSelectActionMenu(ActionButton::deleteAll); });
    frame.topBar->addTrailing(menuButton);

    m_model = new TokenListModel(this);
    m_view = new QListView(frame.content);
    m_view->setObjectName(u"deviceRows"_s);
    m_view->setAccessibleName(tr("Angemeldete Geräte"));
    m_view->setModel(m_model);
    auto* tile = new TokenTile(m_view);
    connect(tile, &TokenTile::deleteRequested, this, &SecuritySettingsPage::onPressedDelete);
    m_view->setItemDelegate(tile);
    m_view->setFrameShape(QFrame::NoFrame);
    // The rows lie on the page's own background.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->installEventFilter(this);
    frame.column->addWidget(m_view, 1);

    connect(new PullToRefresh(*m_view), &PullToRefresh::pulled, this, &SecuritySettingsPage::onRefresh);
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &SecuritySettingsPage::onRefresh);

    // The account names the login token of this program.
    const auto markThisDevice = [this](const UserState::Ptr& state) {
        if (state->isResult && state->value) {
            m_model->setThisDevice(state->value->tokenId);
        }
    };
    markThisDevice(m_units.user.state());
    m_units.user.listen(this, markThisDevice);
    draw(m_units.tokens.state());
    m_units.tokens.listen(this, [this](const TokensState::Ptr& state) { draw(state); });
    m_units.tokens.onGetTokens();
}

void SecuritySettingsPage::draw(const TokensState::Ptr& state) {
    // Any other state keeps the list as it is.
    if (!state->isResult || !state->value) {
        return;
    }
    // Reads the list backwards into a new one, leaving the shared state untouched: ids stored as
    // 1, 2, 3 appear as 3, 2, 1.
    QList<Token> newestFirst(state->value->crbegin(), state->value->crend());
    m_model->setTokens(std::move(newestFirst));
}

void SecuritySettingsPage::onRefresh() {
    m_units.tokens.onGetTokens();
}

void SecuritySettingsPage::onPressedDelete(qint64 id) {
    m_units.tokens.onDeleteToken(id);
}

void SecuritySettingsPage::onSelectActionMenu(ActionButton action) {
    switch (action) {
    case ActionButton::deleteAll:
        m_units.tokens.onDeleteTokens();
        break;
    }
}

bool SecuritySettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_view->currentIndex();
        // Needs a current row, which the keyboard can set even though selection is switched off.
        // Without one the key goes on to the list as usual.
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && current.isValid()) {
            onPressedDelete(current.data(TokenListModel::IdRole).toLongLong());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SecuritySettingsPage::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index = m_view->indexAt(m_view->viewport()->mapFrom(this, event->pos()));
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = m_view->currentIndex();
    }
    if (!index.isValid()) {
        return;
    }
    const qint64 id = index.data(TokenListModel::IdRole).toLongLong();
    QMenu* menu = newContextMenu(this, u"deviceMenu"_s, index.data(Qt::DisplayRole).toString());
    menu->addAction(tr("Dieses Gerät ausloggen"), this, [this, id] { onPressedDelete(id); });
    menu->popup(event->globalPos());
}

} // namespace quirevo
