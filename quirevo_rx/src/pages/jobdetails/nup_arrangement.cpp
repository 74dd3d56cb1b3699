/*
 * Picks the preview layout from orientation, pages per sheet and page count. Page indices start at
 * zero, and a sheet gets at most two cards of two cells.
 */
#include "nup_arrangement.h"

namespace quirevo {

NupArrangement arrangeNup(bool portrait, int nup, int pagecount) {
    using Cell = NupArrangement::Cell;
    NupArrangement result;
    if (pagecount == 1 || nup == 1) {
        result.cards = {{Cell{0, 0, std::nullopt}}};
        return result;
    }
    const bool secondGroup = pagecount > 2 && nup > 2;
    if ((portrait && nup == 4) || (!portrait && nup == 2)) {
        result.kind = NupArrangement::Kind::columns;
        result.height = 450;
        const qreal width = nup < 3 ? 300 : 150;
        const bool readAcross = portrait && nup == 4; // 1 2 / 3 4 on the sheet
        // Upright with nup 4 and four pages, this card stacks pages 0 and 2 and the next one 1 and
        // 3. Landscape with nup 2 needs just this card, with 0 above 1.
        result.cards.append({Cell{0, width}, Cell{readAcross && pagecount > 2 ? 2 : 1, width}});
        if (secondGroup) {
            const Cell last = pagecount == 3 ? Cell{-1, 150, 211.5} : Cell{3, 150};
            result.cards.append({Cell{readAcross ? 1 : 2, 150}, last});
        }
        return result;
    }
    if ((portrait && nup == 2) || (!portrait && nup == 4)) {
        result.kind = NupArrangement::Kind::rows;
        result.height = 250;
        result.cards.append({Cell{0, 150}, Cell{1, 150}});
        if (secondGroup) {
            result.cards.append({Cell{2, 150}, Cell{pagecount < 4 ? -1 : 3, 150}});
        }
        return result;
    }
    result.kind = NupArrangement::Kind::unknown;
    result.cards.clear();
    return result;
}

} // namespace quirevo
