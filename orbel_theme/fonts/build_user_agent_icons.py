#!/usr/bin/python3
"""Builds UserAgentIcons.ttf: the browser logos and the terminal symbol of Font Awesome 4.7.

Usage (Debian's python3-fonttools):
    npm pack font-awesome@4.7.0 && tar xzf font-awesome-4.7.0.tgz
    /usr/bin/python3 build_user_agent_icons.py package/fonts/fontawesome-webfont.ttf UserAgentIcons.ttf

The screens address the logos by Font Awesome's own code points and the command line by U+E800.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SAFARI, CHROME, FIREFOX, TERMINAL = 0xF267, 0xF268, 0xF269, 0xF120
TERMINAL_AT = 0xE800
FAMILY = "UserAgentIcons"


def build(source: str, target: str) -> None:
    font = TTFont(source)
    options = subset.Options()
    options.notdef_outline = True
    options.name_IDs = [0, 7, 8, 9, 11, 13, 14]
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[SAFARI, CHROME, FIREFOX, TERMINAL])
    subsetter.subset(font)

    for table in font["cmap"].tables:
        if table.isUnicode() and TERMINAL in table.cmap:
            table.cmap[TERMINAL_AT] = table.cmap.pop(TERMINAL)

    name = font["name"]
    name.setName(FAMILY, 1, 3, 1, 0x409)
    name.setName("Regular", 2, 3, 1, 0x409)
    name.setName(FAMILY, 4, 3, 1, 0x409)
    name.setName("Version 4.7.0 subset 1", 5, 3, 1, 0x409)
    name.setName(FAMILY + "-Regular", 6, 3, 1, 0x409)
    name.setName("Subset of Font Awesome 4.7 by Dave Gandy (SIL Open Font License 1.1)", 10, 3, 1, 0x409)
    # Mac names would keep announcing the old family to some font databases.
    name.names = [n for n in name.names if n.platformID == 3]

    font.save(target)
    # The same input gives the same bytes: keep the original time stamps.
    rebuilt = TTFont(target, recalcTimestamp=False)
    rebuilt["head"].modified = TTFont(source)["head"].modified
    rebuilt.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build(sys.argv[1], sys.argv[2])
