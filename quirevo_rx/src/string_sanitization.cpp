#include "string_sanitization.h"

#include <QCoreApplication>
#include <QStringList>

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

bool containsAnyOf(const QString& text, QStringView characters) {
    return std::any_of(characters.begin(), characters.end(), [&](QChar c) { return text.contains(c); });
}

} // namespace

std::optional<QString> onValidateUsername(const QString& text) {
    if (text.contains(u' ')) {
        return QCoreApplication::translate("Validation", "Leerzeichen sind nicht erlaubt");
    }
    // Characters as the user sees them: a letter outside the BMP is one, not two UTF-16 units.
    if (text.toUcs4().size() < 2) {
        return QCoreApplication::translate("Validation", "Ein Name braucht mindestens 2 Zeichen");
    }
    if (containsUmlaute(text)) {
        return QCoreApplication::translate("Validation", "Umlaute sind nicht erlaubt");
    }
    if (containsSpecialChars(text)) {
        return QCoreApplication::translate("Validation", "Sonderzeichen sind großenteils nicht erlaubt");
    }
    return std::nullopt;
}

bool containsUmlaute(const QString& text) {
    // A decomposed "u" + diaeresis (as some keyboards and macOS produce) is an umlaut too.
    return containsAnyOf(text.normalized(QString::NormalizationForm_C), u"ÄäÖöÜüß");
}

bool containsSpecialChars(const QString& text) {
    return containsAnyOf(text, u"/.:");
}

std::optional<QString> validateEmail(const QString& text) {
    const QStringList parts = text.split(u'@');
    if (parts.size() == 2 && parts[1].contains(u'.')) {
        return std::nullopt;
    }
    return QCoreApplication::translate("Validation", "Bitte gebe eine richtige E-Mail Adresse ein");
}

} // namespace quirevo
