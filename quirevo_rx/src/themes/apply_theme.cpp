#include "apply_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

#include "orbel_theme/orbel_fonts.h"

namespace quirevo {

using namespace Qt::StringLiterals;

void applyTheme(const ThemeDefinition& theme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    // Fusion draws every control from the palette on all platforms, so the themes look the same.
    if (QApplication::style()->name().compare(u"fusion"_s, Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    }
    registerOrbelFonts();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!theme.fontFamily.isEmpty()) {
        font.setFamilies({theme.fontFamily});
        // Source Sans is drawn smaller than the usual system fonts at the same size.
        if (font.pointSizeF() > 0) {
            font.setPointSizeF(font.pointSizeF() * 1.15);
        }
    }
    QApplication::setFont(font);
    QApplication::setPalette(theme.palette);
    app->setStyleSheet(theme.styleSheet);
}

} // namespace quirevo
