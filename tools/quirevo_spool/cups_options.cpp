/*
 * Turns the option text of a print job into a hash by walking it once from left to right. The loop
 * skips blanks, reads a name and then either takes a value after "=" or treats the name as a
 * switch. Reader keeps the position they share, so the order of its calls decides what is read.
 */
#include "cups_options.h"

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

// Refers to the caller's text without copying it, so the text must outlive the reader.
class Reader {
public:
    explicit Reader(const QString& text)
        : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipBlanks() {
        while (!atEnd() && m_text[m_pos].isSpace()) {
            ++m_pos;
        }
    }
    // Stops in front of a blank or "=" without consuming it; the result is empty when the text
    // continues with "=".
    QString name() {
        const qsizetype start = m_pos;
        while (!atEnd() && !m_text[m_pos].isSpace() && m_text[m_pos] != u'=') {
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }
    bool takeEquals() {
        if (!atEnd() && m_text[m_pos] == u'=') {
            ++m_pos;
            return true;
        }
        return false;
    }
    // A value runs to the next blank outside quotes and braces; quotes are dropped, a backslash
    // takes the next character as it is.
    QString value() {
        QString out;
        QChar quote;
        int braces = 0;
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            if (quote.isNull() && braces == 0 && c.isSpace()) {
                break;
            }
            ++m_pos;
            // Tested before the quotes, so an escaped quote inside quotes does not end them. A
            // backslash at the very end has nothing to escape and is kept.
            if (c == u'\\' && !atEnd()) {
                out += m_text[m_pos++];
            } else if (!quote.isNull()) {
                if (c == quote) {
                    quote = QChar();
                } else {
                    out += c;
                }
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else {
                if (c == u'{') {
                    // Braces stay in the value, unlike quotes; the depth makes blanks inside them
                    // part of it. A stray "}" cannot push the depth below zero.
                    ++braces;
                } else if (c == u'}' && braces > 0) {
                    --braces;
                }
                out += c;
            }
        }
        return out;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

QHash<QString, QString> parseCupsOptions(const QString& text) {
    QHash<QString, QString> options;
    Reader reader(text);
    // Each round consumes at least one character, a name or an "=", so the loop ends for any text.
    for (reader.skipBlanks(); !reader.atEnd(); reader.skipBlanks()) {
        const QString name = reader.name().toLower();
        if (reader.takeEquals()) {
            const QString value = reader.value();
            // For "=x" the value has been consumed but is dropped for want of a name. A name given
            // twice keeps its last value.
            if (!name.isEmpty()) {
                options.insert(name, value);
            }
        } else if (name.size() > 2 && name.startsWith(u"no"_s)) {
            // The length test above leaves a bare "no" as a name of its own, with the value
            // "true".
            options.insert(name.mid(2), u"false"_s);
        } else if (!name.isEmpty()) {
            options.insert(name, u"true"_s);
        }
    }
    return options;
}

} // namespace quirevo::spool
