// The column-scan passes of the set-row group routine: the binary column scan (with
// the complement fixing and the deferred columns in the first pass only), then the
// three-entry substitution and the binary slacks, for as long as a pass changes the
// model and no three-entry substitution was made.
#include "presolve/mip/gub.h"

int gub_scan_passes(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  const bool ints = ctx->ip && ctx->ip->nIntCols > 0;
  // A pass removes or fixes something whenever it asks for another one; the cap keeps
  // a pathological model from scanning for long.
  for (int p = 0; p < 100; ++p) {
    if (ints) {
      const int s = gub_column_scan(R, p);
      if (s < 0 || s > 2) return s;
      if (p == 0) {
        const int d = gub_complement_deferred(R);
        if (d < 0 || d > 2) return d;
      }
      for (int r : R->visited) R->rowMark[r] = 0;
      R->visited.clear();
    }
    if (!R->threeList.empty()) {
      int status = 0;
      const int k = gub_three_entry_subst(R, &status);
      if (status != 0) return status;
      if (k > 0) break;
    }
    int passChanged = 0;
    if (!R->repeat) {
      const int b = gub_binary_two_rows(R);
      if (b < 0 || b > 2) return b;
      if (b > 0) R->changed = 1, passChanged = 1;
    }
    if (!R->repeat && !passChanged) break;
    R->repeat = 0;
    R->deferred.clear();
  }
  return 0;
}
