#pragma once

#include <QString>
#include <memory>

class QLocale;
class QTranslator;

namespace quirevo {

// The program's own texts in the chosen language. German is the language of the sources, so a
// German code (or one without a translation) installs nothing and the texts stay as written.
class AppTranslator final {
public:
    AppTranslator();
    ~AppTranslator();
    AppTranslator(const AppTranslator&) = delete;
    AppTranslator& operator=(const AppTranslator&) = delete;

    // Replaces the translation installed before; true when one for `code` is installed now.
    bool apply(const QString& code);

private:
    std::unique_ptr<QTranslator> m_translator;
};

// The locale of the texts on screen, for words and numbers inside them (month names, sizes):
// German unless a translation is installed.
QLocale textLocale();

} // namespace quirevo
