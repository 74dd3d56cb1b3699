#pragma once

#include <QByteArray>

namespace quirevo::test {

// A small valid PDF of `pages` A4 pages, each with a black bar at its own height, so that the
// pages' previews differ.
QByteArray simplePdf(int pages);

} // namespace quirevo::test
