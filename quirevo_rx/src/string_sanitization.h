#pragma once

#include <QString>
#include <optional>

namespace quirevo {

// Text rules for user names and e-mail addresses. Each check gives the German error text to show
// under the field, or nothing when the text is acceptable.

// The first failing rule wins: blanks, length, umlauts, special characters.
std::optional<QString> onValidateUsername(const QString& text);
bool containsUmlaute(const QString& text);
// Only "/", "." and ":" count: the backend refuses these in names.
bool containsSpecialChars(const QString& text);
// Exactly one "@" and a "." somewhere after it; an empty part before the "@" is accepted.
std::optional<QString> validateEmail(const QString& text);

} // namespace quirevo
