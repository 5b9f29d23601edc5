// The item lists and work arrays of the 'spg' step as its per-row phases (the rows with
// columns switched off by a binary, and the general rows) read them.  The driver owns
// everything; a phase leaves colPos, itemHits and colWork zero again on return (but
// after a failure status).
#pragma once

#include <vector>

struct GubItemWork {
  int nItems = 0;                                 // items listed in itemRow
  const std::vector<int> *itemRow = nullptr;      // per item: set row r, -1 - r for class-6 row r,
                                                  //   below -m once retired
  const std::vector<int> *colItemBegin = nullptr; // n + 1 starts into colItems
  const std::vector<int> *colItems = nullptr;     // the items of each binary column
  std::vector<int> *itemBuf = nullptr;            // list of the items met (may be null)
  int *colPos = nullptr;                          // per column, zero between uses
  int *itemHits = nullptr;                        // per item, zero between uses
  double *realWork = nullptr;                     // the pass loop's real work area
  int realWorkCap = 0;                            //   and its capacity in doubles
  int *scratch = nullptr;                         // free int scratch of the driver
  int scratchCap = 0;                             //   and its capacity
  int coefSwitch = 0;                             // bit 8 of the presolve level
  std::vector<int> *touched = nullptr;            // columns fixed or removed (may be null)
  int *colMark = nullptr;                         // per column: non-zero while listed in touched
  int *colWork = nullptr;                         // the context's per-column work marks
  const int *vubLink = nullptr;                   // per column: +-(y + 1) or 0 (stage 1 only)
};

struct MipPresolveCtx;

// The row an item code names: r for a set-row item, r for an item of class-6 row r, -1
// for a retired item.
int gub_item_code_row(const MipPresolveCtx *ctx, int code);

// An item with code counts for row r: its row is not r, is live, of class 3, 15, 6 or
// 26, and a set row still has its literal form (a set row whose right-hand side a
// fixing has lowered no longer says that exactly one literal is 1 when it is an
// equality, nor what its class says).
bool gub_item_usable(const MipPresolveCtx *ctx, int code, int r);

// The members of item t: a set row's stored entries with their coefficients, read with
// sign -1 for class 15 and +1 otherwise; for the k-th item of class-6 row R (k counted
// over the items just before t with the same code) the k-th live unit entry of R and
// the first live entry of another magnitude (coefficient +-1 by its sign), read with
// sign +1 when R's sense code is >= 0 and -1 otherwise.  False when a class-6 item can
// no longer be formed: R holds too few such entries, or the unit entry's column lists no
// item of R.
struct GubItemMember {
  int col;
  double coef;
};
bool gub_item_members(const MipPresolveCtx *ctx, const GubItemWork &W, int t, std::vector<GubItemMember> *out,
                      double *sign);

// The greedy cover's helpers over the items met (list, its first *active entries still
// to be picked).  Column c's items that count for r enter the list on their first hit,
// and every hit raises their itemHits (rejected keeps the items found not to count).
void gub_hit_items(const MipPresolveCtx *ctx, const GubItemWork &W, int c, int r, std::vector<int> *list,
                   std::vector<int> *rejected);
// Column c left the cover: the hits of its listed items drop.
void gub_lower_hits(const GubItemWork &W, int c);
// The next pick: the active item with the most hits, at least 2 (the first met on a tie;
// the scan stops at an item with as many hits as the previous pick had), moved to the
// end of the active part.  The item, or -1 when none has 2 hits.
int gub_pick_item(std::vector<int> *list, int *active, const int *itemHits, int *prevHits);
