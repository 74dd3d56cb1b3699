#pragma once

namespace quirevo::pdf {

// Characters that are never drawn (Unicode's default-ignorable code points): zero-width spaces
// and joiners, marks of direction, the byte order mark, variation selectors, the soft hyphen.
bool isInvisibleCharacter(char32_t c);

} // namespace quirevo::pdf
