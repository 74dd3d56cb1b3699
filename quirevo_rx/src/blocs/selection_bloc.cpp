/*
 * Keeps the picked ids in m_items, changes them by toggle and clear events, and publishes the
 * complete list after each event.
 */
#include "selection_bloc.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

SelectionState::Ptr SelectionState::empty() {
    return std::make_shared<SelectionState>();
}

SelectionState::Ptr SelectionState::result(QList<qint64> items) {
    auto s = std::make_shared<SelectionState>();
    s->items = std::move(items);
    return s;
}

QString SelectionState::toString() const {
    QStringList ids;
    for (qint64 id : items) {
        ids.append(QString::number(id));
    }
    return u"[SelectionState "_s + listText(ids) + u']';
}

QString ToggleItem::toString() const {
    return u"[ToggleItem: "_s + QString::number(id) + u']';
}
QString ClearItems::toString() const {
    return u"[ClearItems]"_s;
}

SelectionBloc::SelectionBloc()
    : LogicUnit(u"SelectionBloc"_s, SelectionState::empty(),
                {.event = UnitLog::Event::Prefixed, .transition = UnitLog::Transition::FromTo}) {}

void SelectionBloc::onToggleItem(qint64 id) {
    add(ToggleItem{id});
}
void SelectionBloc::onClear() {
    add(ClearItems{});
}

QCoro::Task<> SelectionBloc::handle(SelectionEvent event) {
    if (const auto* toggle = std::get_if<ToggleItem>(&event)) {
        // removeOne() is also the test for membership: it returns false when the id is absent,
        // which is then appended. With [4, 7], toggling 4 gives [7]; toggling it again gives [7,
        // 4]. So no id is listed twice.
        if (!m_items.removeOne(toggle->id)) {
            m_items.append(toggle->id);
        }
    } else {
        m_items = {};
    }
    // Hands over a copy, so states published earlier keep their ids when m_items changes.
    publish(SelectionState::result(m_items));
    co_return;
}

} // namespace quirevo
