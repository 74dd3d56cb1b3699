#pragma once

#include <QDialog>

namespace quirevo {

// Asks before the program ends: "Nein" closes with false, "Ja" ends the program with exit code 0.
class ExitAppAlert final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExitAppAlert)

public:
    explicit ExitAppAlert(QWidget* parent = nullptr);
};

} // namespace quirevo
