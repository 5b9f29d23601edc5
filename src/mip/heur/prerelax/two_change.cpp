// Two-change local search of the pre-relaxation heuristic: pairs of binaries that share
// a row are flipped together, swapped when their shared coefficients have equal signs,
// moved together when opposite, either way when both kinds occur.
#include <algorithm>
#include <cmath>

#include "env/options/mip_options.h"
#include "mip/heur/prerelax/prerelax.h"
#include "model/model.h"
#include "runtime/callback.h"

namespace {

// Up to this many columns the search reads each record's stored neighbours and relations; above
// it, relations are merged on the fly and the iteration budget is divided by ten.
constexpr int kPairTableCols = 14000;

// Relation of columns i and k by their ascending row lists: 2 no shared row, 1 equal
// signs only, -1 opposite only, 0 both.
int merge_relation(const PreRelaxData *d, int i, int k) {
  int p = d->cols.begin[i], pe = d->cols.begin[i + 1];
  int q = d->cols.begin[k], qe = d->cols.begin[k + 1];
  bool same = false, opp = false;
  while (p < pe && q < qe) {
    // Both row lists must ascend, or shared rows are missed. For example, with column i at +1 in
    // row 2 and -1 in row 5, and k positive in both, row 2 sets same, row 5 sets opp, and the
    // result is 0.
    const int ri = d->cols.index[p], rk = d->cols.index[q];
    if (ri < rk) ++p;
    else if (rk < ri) ++q;
    else {
      ((d->cols.value[p] > 0) == (d->cols.value[q] > 0) ? same : opp) = true;
      ++p;
      ++q;
    }
  }
  if (same && opp) return 0;
  if (same) return 1;
  if (opp) return -1;
  return 2;
}

bool beats(const PreRelaxPoint &t, const PreRelaxPoint &q) {
  // The tolerance grows with the infeasibility: totals near 1000 must differ by more than 1e-6,
  // otherwise the violation count and then the objective decide. A full tie is no gain, so the
  // move is undone.
  const double e = 1e-9 * std::max(1.0, std::max(std::fabs(t.tot_inf), std::fabs(q.tot_inf)));
  if (t.tot_inf < q.tot_inf - e) return true;
  if (t.tot_inf > q.tot_inf + e) return false;
  if (t.ninf != q.ninf) return t.ninf < q.ninf;
  return t.obj < q.obj - 1e-11;
}

}  // namespace

int prerelax_two_change(KXmodel model, PreRelaxData *d, int printLevel, PreRelaxPoint *trial, PreRelaxPoint *cur,
                        int *counter) {
  prerelax_copy_point(cur, trial);
  const bool table = d->ncols <= kPairTableCols;
  const int lim = model->pMipOptions ? model->pMipOptions->nPreHeuTcIterLim : 20000000;
  const double limit = table ? static_cast<double>(lim) : lim / 10.0;
  double t = 0.0, tf = 0.0;
  const int nb = static_cast<int>(d->bin.size());
  bool kept = true;
  // A sweep that keeps no move ends the search.
  for (int pass = 0; kept && pass < 100000; ++pass) {
    kept = false;
    for (int v = 0; v < nb; ++v) {
      const PreRelaxBinRecord &rec = d->bin[v];
      const int i = rec.col;
      const int cand = table ? static_cast<int>(rec.nbr.size()) : nb;
      for (int c = 0; c < cand; ++c) {
        // Polled between pairs, when trial and cur hold the same point.
        if (env_user_break_flag()) {
          env_install_break_handler();
          return KXERR_USER_INTERRUPT;
        }
        int k, rel;
        if (table) {
          k = rec.nbr[c];
          rel = rec.nbr_rel[c];
        } else {
          // The relation is symmetric, so each unordered pair is tried once per sweep.
          if (c <= v) continue;
          k = d->bin[c].col;
          rel = merge_relation(d, i, k);
          // Pairs without a shared row skip the counter below and use no budget.
          if (rel == 2) continue;
        }
        // The two changes partly cancel in a shared row: with coefficients 3 and 2, swapping
        // values 1 and 0 shifts its activity by -1, not by 3 or 2.
        const bool flip = rel == 0 || (rel == 1 && trial->x[i] != trial->x[k]) ||
                          (rel == -1 && trial->x[i] == trial->x[k]);
        if (flip) {
          prerelax_flip_pair(model, d, i, k, cur, trial);
          if (beats(*trial, *cur)) {
            if (printLevel > 1) prerelax_table_row(model, counter, trial, false);
            prerelax_copy_move(d, nullptr, 0, trial, cur, false);
            // Only a kept point with no violated row restarts the budget; gains that leave
            // violations do not extend it.
            if (cur->ninf == 0) tf = t;
            kept = true;
          } else {
            // The rejected flip is undone from cur, since the next pair must start from the best
            // point.
            prerelax_copy_move(d, nullptr, 0, cur, trial, false);
          }
        }
        t += 1.0;
        if (t - tf > limit) return 0;
      }
    }
  }
  return 0;
}
