#include "app_translator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace quirevo {

using namespace Qt::StringLiterals;

AppTranslator::AppTranslator() = default;

AppTranslator::~AppTranslator() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

QLocale textLocale() {
    // Each translation names its language here, so the locale always matches the texts around it.
    return QLocale(QCoreApplication::translate("AppTranslator", "de", "language code of the translation"));
}

bool AppTranslator::apply(const QString& code) {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QLocale locale(code);
    if (locale.language() == QLocale::German || locale.language() == QLocale::C) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    // Only the exact language: QTranslator would otherwise fall back on the system's languages.
    if (!translator->load(u":/i18n/quirevo_"_s + QLocale::languageToCode(locale.language()))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

} // namespace quirevo
