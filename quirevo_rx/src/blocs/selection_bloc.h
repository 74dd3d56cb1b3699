#pragma once

#include <QList>
#include <memory>
#include <variant>

#include "common/logic_unit.h"

namespace quirevo {

// The jobs picked for an action on several jobs, in the order they were picked.
struct SelectionState {
    using Ptr = std::shared_ptr<const SelectionState>;
    QList<qint64> items;

    static Ptr empty();
    static Ptr result(QList<qint64> items);
    QString toString() const;
};

struct ToggleItem {
    qint64 id = 0;
    QString toString() const;
};
struct ClearItems {
    QString toString() const;
};
using SelectionEvent = std::variant<ToggleItem, ClearItems>;

class SelectionBloc final : public LogicUnit<SelectionEvent, SelectionState::Ptr> {
    Q_OBJECT

public:
    SelectionBloc();

    void onToggleItem(qint64 id);
    void onClear();

protected:
    QCoro::Task<> handle(SelectionEvent event) override;

private:
    ~SelectionBloc() override = default; // see LogicUnitBase

    QList<qint64> m_items;
};

} // namespace quirevo
