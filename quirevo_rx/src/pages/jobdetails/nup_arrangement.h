#pragma once

#include <QList>
#include <optional>

namespace quirevo {

// Where the pages of a job sit on its first printed sheet, as the preview draws it.
struct NupArrangement {
    enum class Kind {
        single,  // the first page alone
        columns, // cards side by side, the pages of each stacked
        rows,    // cards one above the other, the pages of each side by side
        unknown, // a page count per sheet the preview cannot draw
    };
    struct Cell {
        int page = -1; // index into the previews; -1 is an empty box
        qreal width = 0;
        std::optional<qreal> height; // only for a box of fixed size; else the page's own proportion
    };
    using Card = QList<Cell>;

    Kind kind = Kind::single;
    qreal height = 0; // of the backdrop; 0 for single and unknown
    QList<Card> cards;
};

// `pagecount` pages of the document, `nup` pages per sheet, the first page upright or not.
NupArrangement arrangeNup(bool portrait, int nup, int pagecount);

} // namespace quirevo
