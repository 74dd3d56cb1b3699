#pragma once

#include <QDialog>
#include <QList>
#include <QString>

namespace quirevo {

// The fonts the program carries and the libraries it links, each with its licence; the full texts
// are in the package's copyright files. Qt's own page is one button away.
class LicencesDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LicencesDialog)

public:
    struct Part {
        QString name;
        QString use;
        QString licence;
    };

    explicit LicencesDialog(QWidget* parent);

    static QList<Part> fonts();
    static QList<Part> libraries();
};

} // namespace quirevo
