/*
 * Builds a file name from a job title in one pass over its UTF-16 units, then trims and shortens
 * it. Surrogate pairs are recognised first and copied whole; other units are taken as a blank,
 * dropped, replaced or kept, in that order.
 */
#include "document_name.h"

namespace quirevo::spool {

using namespace Qt::StringLiterals;

namespace {

bool dropped(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:     // C0, DEL, C1
    case QChar::Other_Format:      // direction overrides that could disguise the name
    case QChar::Other_Surrogate:   // a lone half of a pair
    case QChar::Other_NotAssigned: // includes the non-characters
        return true;
    default:
        return false;
    }
}

bool refusedByFileSystems(QChar c) {
    return u"/\\:*?\"<>|"_s.contains(c);
}

// A name of blanks and dots alone ends up empty, since both loops stop where start meets end.
QString trimmed(const QString& name) {
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto trimmable = [](QChar c) { return c == u' ' || c == u'.'; };
    while (start < end && trimmable(name[start])) {
        ++start;
    }
    while (end > start && trimmable(name[end - 1])) {
        --end;
    }
    return name.mid(start, end - start);
}

} // namespace

QString documentName(const QString& title) {
    QString name;
    name.reserve(title.size());
    bool blankBefore = false;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        const bool pair = c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate();
        // Blanks come before dropped(), because tabs and line ends are control characters too and
        // would vanish without separating words. The blank is only remembered here and written
        // before the next kept character, so "  Zeile\r\n\tzwei  " gives "Zeile zwei".
        if (!pair && c.isSpace()) {
            blankBefore = true;
            continue;
        }
        // The halves of a valid pair must not get here, as dropped() would remove them as lone
        // surrogates.
        if (!pair && dropped(c)) {
            continue;
        }
        if (blankBefore && !name.isEmpty()) {
            name += u' ';
        }
        blankBefore = false;
        if (pair) {
            name += c;
            name += title[++i];
        } else {
            name += refusedByFileSystems(c) ? u'_' : c;
        }
    }
    name = trimmed(name);
    if (name.size() > kMaxNameLength) {
        qsizetype cut = kMaxNameLength;
        // With 119 letters and an emoji, unit 120 is the first half of the pair, so the cut moves
        // back to 119.
        if (name[cut - 1].isHighSurrogate()) {
            --cut; // never half a character
        }
        // The cut can expose a blank or a dot at the new end, hence the second trim.
        name = trimmed(name.left(cut));
    }
    return name;
}

} // namespace quirevo::spool
