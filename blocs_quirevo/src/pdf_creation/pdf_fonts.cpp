#include "pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <stdexcept>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString registerFont(const QString& resource) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        throw std::runtime_error("fonts need a QGuiApplication");
    }
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("built-in font missing: " + resource.toStdString());
    }
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Qt reports a failed load with the id -1; a font without a family name could not be selected
    // later.
    if (id < 0 || families.isEmpty()) {
        throw std::runtime_error("built-in font unusable: " + resource.toStdString());
    }
    return families.constFirst();
}

} // namespace

QString pdfFontFamily(PdfFont font) {
    // Registered once per process: the font database keeps them, and loading ~1 MB per
    // document would only cost time.
    if (font == PdfFont::Monospaced) {
        static const QString monospaced = registerFont(u":/quirevo/fonts/NotoSansMono-Regular.ttf"_s);
        return monospaced;
    }
    static const QString proportional = registerFont(u":/quirevo/fonts/DejaVuSans.ttf"_s);
    return proportional;
}

QFont pdfLayoutFont(const QString& family, qreal pointSize) {
    QFont font(family);
    font.setPointSizeF(pointSize);
    // A character the family lacks shows as the missing glyph instead of bringing in another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace quirevo
