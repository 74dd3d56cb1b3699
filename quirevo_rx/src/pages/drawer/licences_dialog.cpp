#include "licences_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

const QString kOfl = u"SIL Open Font License 1.1"_s;
const QString kApache = u"Apache License 2.0"_s;
const QString kMit = u"MIT"_s;

} // namespace

// As the package's copyright file names them.
QList<LicencesDialog::Part> LicencesDialog::fonts() {
    return {
        {u"DejaVu Sans"_s, tr("Schrift der erstellten PDFs"),
         tr("Bitstream Vera; die DejaVu-Änderungen sind gemeinfrei")},
        {u"Noto Sans Mono"_s, tr("Schrift von Textdateien und Tabellen in PDFs"), kOfl},
        {u"Source Sans Pro"_s, tr("Schrift des Programms"), kOfl},
        {u"UserAgentIcons (Font Awesome 4.7)"_s, tr("Zeichen der angemeldeten Geräte"), kOfl},
        {u"Material Icons"_s, tr("Symbole"), kApache},
    };
}

// What the program links, and OpenSSL, which Qt loads for encrypted connections.
QList<LicencesDialog::Part> LicencesDialog::libraries() {
    return {
        {u"Qt %1"_s.arg(QString::fromLatin1(qVersion())), tr("Oberfläche, Netzwerk, Datenbank"), u"GNU LGPL 3.0"_s},
        {u"QCoro"_s, tr("Abläufe im Hintergrund"), kMit},
        {u"QtKeychain"_s, tr("Anmeldung im Schlüsselbund"), u"BSD 2-Clause"_s},
        {u"JSON for Modern C++"_s, tr("Daten des Dienstes"), kMit},
        {u"simdjson"_s, tr("Daten des Dienstes"), kApache},
        {u"HarfBuzz"_s, tr("Schriften in PDFs"), kMit},
        {u"libdeflate"_s, tr("Kompression der PDFs"), kMit},
        {u"Fontconfig"_s, tr("Schriften des Systems"), kMit},
        {u"libxcb"_s, tr("Fenster unter X11"), kMit},
        {u"OpenSSL"_s, tr("Verschlüsselte Verbindungen"), kApache},
        {u"SQLite"_s, tr("Lokale Datenbank"), tr("gemeinfrei")},
        {u"ZXing-C++"_s, tr("QR-Codes mit der Kamera"), kApache},
    };
}

LicencesDialog::LicencesDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"licencesDialog"_s);
    setWindowTitle(tr("Lizenzen"));
    auto* column = new QVBoxLayout(this);
    auto* list = new QTreeWidget(this);
    list->setObjectName(u"licenceList"_s);
    list->setAccessibleName(tr("Lizenzen"));
    list->setHeaderLabels({tr("Name"), tr("Verwendung"), tr("Lizenz")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    const auto addGroup = [list](const QString& title, const QList<Part>& parts) {
        auto* group = new QTreeWidgetItem(list, {title});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFirstColumnSpanned(true);
        for (const Part& part : parts) {
            new QTreeWidgetItem(group, {part.name, part.use, part.licence});
        }
    };
    addGroup(tr("Schriften, die das Programm mitbringt"), fonts());
    addGroup(tr("Bibliotheken"), libraries());
    list->expandAll();
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(list, 1);

    auto* where = new QLabel(tr("Die vollständigen Lizenztexte stehen in /usr/share/doc/orbel-quirevo/copyright, die "
                                "der Bibliotheken in den Dateien copyright ihrer Pakete unter /usr/share/doc."),
                             this);
    where->setObjectName(u"licenceTexts"_s);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(where);

    auto* buttons = new QHBoxLayout;
    auto* qt = new QPushButton(tr("Über Qt"), this);
    qt->setObjectName(u"aboutQt"_s);
    connect(qt, &QPushButton::clicked, this, [] { QApplication::aboutQt(); });
    buttons->addWidget(qt);
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(u"closeButton"_s);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    column->addLayout(buttons);
    resize(720, 480);
}

} // namespace quirevo
