#pragma once

namespace quirevo {

// Keys that behave alike on every screen, dialog and sheet of the program, installed once for
// the whole application (later calls change nothing):
// - Enter activates the focused push or tool button: a shortcut of the screen under it, or a
//   dialog's default button, never takes the key from it. A dialog's default button answers
//   Enter only while the focus is in one of its fields. Space stays with the button as well.
// - Escape while a pop-up is open (the list of a drop-down) closes only the pop-up; it does not
//   reach the shortcuts of the screen under it, which a second Escape then may.
void installKeyConventions();

} // namespace quirevo
