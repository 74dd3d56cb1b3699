/*
 * Checks the input rules for user names and e-mail addresses with one table. Each row pairs a rule
 * with a text and the answer it must give, and a single parameterised test runs them all. A rule
 * answers with nothing when the text is accepted and with the German message for the user when it
 * is not, so the rows also fix which message wins when a text breaks several rules.
 */
#include <functional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "string_sanitization.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

using Rule = std::function<std::optional<QString>(const QString&)>;

const Rule username = onValidateUsername;
const Rule email = validateEmail;
// The two helpers answer yes or no; "yes" stands for true so that they fit the same table.
const Rule umlaute = [](const QString& t) { return containsUmlaute(t) ? std::optional(u"yes"_s) : std::nullopt; };
// This and the umlaut helper are tested directly as well, so a failing user name row can be told
// apart from a failing helper.
const Rule special = [](const QString& t) { return containsSpecialChars(t) ? std::optional(u"yes"_s) : std::nullopt; };

const QString kBlank = u"Leerzeichen sind nicht erlaubt"_s;
// Two is the smallest length accepted: "ab" passes, "m" and the empty text do not.
const QString kShort = u"Ein Name braucht mindestens 2 Zeichen"_s;
// Also the answer for ß, and for an umlaut written as a letter followed by a combining diaeresis.
const QString kUmlaut = u"Umlaute sind nicht erlaubt"_s;
// Full stop, slash and colon are refused, while hyphen, underscore and @ pass.
const QString kSpecial = u"Sonderzeichen sind großenteils nicht erlaubt"_s;
// The one answer for every refused address in the table, the empty one included.
const QString kEmail = u"Bitte gebe eine richtige E-Mail Adresse ein"_s;

struct Case {
    const char* name;
    Rule rule;
    QString text;
    // Empty when the rule must accept the text.
    std::optional<QString> expected;
    // Failure messages name the row instead of dumping its bytes.
    friend void PrintTo(const Case& row, std::ostream* os) { *os << row.name; }
};

class StringSanitization : public ::testing::TestWithParam<Case> {};

TEST_P(StringSanitization, GivesTheExpectedAnswer) {
    const Case& c = GetParam();
    // Comparing the optionals checks both whether there is an answer and its exact wording.
    EXPECT_EQ(c.rule(c.text), c.expected) << c.text.toStdString();
}

// For user names the order is blank, length, umlaut, special character, and the first rule broken
// gives the message. The emoji takes two UTF-16 units, so a length taken from QString::size()
// would be 2 and wrongly let it through. The address rule is loose: it wants exactly one @ and a
// full stop after it. So "max.muster@example" fails, as its only full stop comes before the @,
// while "@example.org" passes with nothing in front. A new row needs the rule, the text and
// std::nullopt or the message expected.
INSTANTIATE_TEST_SUITE_P(Cases, StringSanitization,
                         ::testing::Values(Case{"UsernameValid", username, u"maxmuster_1-a"_s, std::nullopt},
                                           Case{"UsernameTwoCharacters", username, u"ab"_s, std::nullopt},
                                           Case{"UsernameOtherAccentsAllowed", username, u"rené@home"_s, std::nullopt},
                                           Case{"UsernameTwoWords", username, u"max mustermann"_s, kBlank},
                                           // The blank rule comes before the length rule.
                                           Case{"UsernameSingleBlank", username, u" "_s, kBlank},
                                           Case{"UsernameEmpty", username, QString(), kShort},
                                           Case{"UsernameOneLetter", username, u"m"_s, kShort},
                                           // One character outside the BMP is still one character.
                                           Case{"UsernameOneEmoji", username, u"😀"_s, kShort},
                                           // The length rule comes before the umlaut rule.
                                           Case{"UsernameOneUmlaut", username, u"ü"_s, kShort},
                                           Case{"UsernameLowerUmlaut", username, u"jürgen"_s, kUmlaut},
                                           Case{"UsernameUpperUmlaut", username, u"Ömer"_s, kUmlaut},
                                           Case{"UsernameSharpS", username, u"strauß"_s, kUmlaut},
                                           Case{"UsernameDecomposedUmlaut", username, u"ju\u0308rgen"_s, kUmlaut},
                                           // The umlaut rule comes before the special-character rule.
                                           Case{"UsernameUmlautAndFullStop", username, u"jü.rgen"_s, kUmlaut},
                                           Case{"UsernameFullStop", username, u"max.muster"_s, kSpecial},
                                           Case{"UsernameSlash", username, u"max/muster"_s, kSpecial},
                                           Case{"UsernameColon", username, u"max:muster"_s, kSpecial},
                                           Case{"UmlauteCapitalA", umlaute, u"xÄx"_s, u"yes"_s},
                                           Case{"UmlauteNone", umlaute, u"aou"_s, std::nullopt},
                                           Case{"SpecialNone", special, u"a-b_c@d"_s, std::nullopt},
                                           Case{"SpecialColonAtEnd", special, u"abc:"_s, u"yes"_s},
                                           Case{"EmailValid", email, u"max@example.org"_s, std::nullopt},
                                           Case{"EmailEmptyLocalPart", email, u"@example.org"_s, std::nullopt},
                                           Case{"EmailFullStopOnlyBeforeAt", email, u"max.muster@example"_s, kEmail},
                                           Case{"EmailNoFullStop", email, u"max@example"_s, kEmail},
                                           Case{"EmailTwoAts", email, u"max@muster@example.org"_s, kEmail},
                                           Case{"EmailNoAt", email, u"example.org"_s, kEmail},
                                           Case{"EmailEmpty", email, QString(), kEmail}),
                         test::CaseName());

} // namespace
} // namespace quirevo
