#pragma once

namespace quirevo {

// Lists the open popup menus among the application's children in the accessibility tree. Qt
// leaves popups out of it, so a screen reader that walks the tree (instead of following the
// focus) never finds an open menu. Call before the QApplication exists: the application's
// accessible object is made once, at its first use.
void installAccessibleMenus();

} // namespace quirevo
