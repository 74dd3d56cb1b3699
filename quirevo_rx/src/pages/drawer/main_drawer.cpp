#include "main_drawer.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include "auth/auth_bloc.h"
#include "drawer_header.h"
#include "licences_dialog.h"
#include "pages/open_guide.h"
#include "platform/package_info.h"
#include "widgets/divider.h"
#include "widgets/material_icons.h"
#include "widgets/navigator.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

// A drawer row: its title at the start, its icon at the end.
class DrawerEntry final : public QAbstractButton {
public:
    DrawerEntry(const QString& name, const QString& title, Material glyph, QWidget* parent)
        : QAbstractButton(parent)
        , m_glyph(glyph) {
        setText(title);
        setAccessibleName(title);
        setObjectName(u"drawer:"_s + name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return {MainDrawer::kWidth, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (underMouse() || hasFocus()) {
            QColor hover = palette().color(QPalette::Text);
            hover.setAlpha(hasFocus() ? 30 : 18);
            painter.fillRect(rect(), hover);
        }
        const QRect inner = rect().adjusted(16, 0, -16, 0);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
        icons::paintMaterial(painter, QRect(inner.right() - 23, inner.center().y() - 12, 24, 24), m_glyph,
                             palette().color(QPalette::Text));
    }

private:
    Material m_glyph;
};

} // namespace

MainDrawer::MainDrawer(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units) {
    setObjectName(u"drawer"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DrawerHeader(units.user, this));

    // The untranslated title names the entry, so that it is found the same way in every language.
    auto add = [this, layout](const char* title, Material glyph, auto action) {
        auto* entry = new DrawerEntry(QString::fromUtf8(title), tr(title), glyph, this);
        connect(entry, &QAbstractButton::clicked, this, action);
        layout->addWidget(entry);
    };
    add(QT_TR_NOOP("Guthaben"), Material::creditCard, [this] { emit routeRequested(u"/credit"_s); });
    add(QT_TR_NOOP("Einstellungen"), Material::settings, [this] { emit routeRequested(u"/settings"_s); });
    add(QT_TR_NOOP("Über"), Material::info, [this] { showAbout(); });
    add(QT_TR_NOOP("Hilfe"), Material::help, [this] { openGuide(this, m_app); });
    layout->addWidget(new Divider(Qt::Horizontal, this));
    add(QT_TR_NOOP("Logout"), Material::exit, [this] { logout(); });
    layout->addStretch();
}

void MainDrawer::showAbout() {
    const auto* info = m_app.plugins.find<PackageInfo>();
    // Shown with open(): a logout while it is up deletes the drawer, and the box with it.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(u"aboutDialog"_s);
    dialog->setWindowTitle(u"Orbel Quirevo"_s);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(u"Orbel Quirevo"_s, dialog);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    layout->addWidget(title);
    auto divider = [dialog, layout] { layout->addWidget(new Divider(Qt::Horizontal, dialog)); };
    auto text = [dialog, layout](const QString& value) {
        auto* label = new QLabel(value, dialog);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    };
    divider();
    text(tr("Paketname: \n%1").arg(info ? info->packageName : QString()));
    divider();
    text(tr("\nVersion: \n%1").arg(info ? info->version + u"+"_s + info->buildNumber : QString()));
    divider();
    text(tr("Ein Programm des Orbel Dadevavarad, 2026"));
    divider();
    auto* licences = new QPushButton(tr("Lizenzen"), dialog);
    licences->setObjectName(u"licences"_s);
    connect(licences, &QPushButton::clicked, dialog, [dialog] {
        auto* list = new LicencesDialog(dialog);
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->open();
    });
    layout->addWidget(licences, 0, Qt::AlignLeft);
    dialog->open();
}

void MainDrawer::logout() {
    m_units.logout();
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->popToFirst();
    }
}

} // namespace quirevo
