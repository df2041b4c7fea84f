#pragma once
// The fewest bytes that take an xterm-like terminal from one screen to another: every changed
// cell written once in UTF-8, plus the cheapest cursor motions and colour changes between them.
//
// The model, a shortest path over the cells in row-major order:
// - a changed cell is written as its character in UTF-8, after an SGR if the pen must change;
//   a blank only needs the right background;
// - an unchanged gap may be crossed by a motion (CUP, HPA, VPA, CUF/CUB/CUU/CUD, CR, LF, BS)
//   or by writing its cells again, whichever is cheaper;
// - SGR costs the shortest of "set what differs" and "reset, then set what differs from the
//   default" (3-bit and bright 16-colour codes; the default colours count as 7 on 0);
// - with `rep`, a run of one repeated character may be written as the character and REP.
// Not used: erase commands (ECH, EL) and tab stops.

#include <cstddef>

#include "bench/snapshot.h"

namespace bench {

struct FloorOptions {
  bool rep = false;
};

// Bytes from `before` (its cursor and pen) to `after` (its cells and cursor).
size_t floorBytes(const Snapshot& before, const Snapshot& after, FloorOptions options = {});

// Bytes for a first screen: home and clear ("\e[H\e[2J"), then everything that differs from a
// blank screen.
size_t firstScreenFloor(const Snapshot& after, FloorOptions options = {});

}  // namespace bench
