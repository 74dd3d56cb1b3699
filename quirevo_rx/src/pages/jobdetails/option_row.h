#pragma once

#include <QFrame>
#include <optional>

#include "widgets/material_icons.h"

namespace quirevo {

// One row of the option list: an optional icon, the label and a control at its end. A click on
// the row (or Space/Enter while it has the focus) emits tapped().
class OptionRow final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionRow)

public:
    OptionRow(const QString& label, std::optional<icons::Material> icon, QWidget* control, QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quirevo
