// Row aggregation along continuous columns: a continuous column that sits away from any
// usable bound is eliminated by adding the multiple of another row (or of a pool cut
// bounding the column) that cancels it, step by step, with the derived row handed to the
// separation attempts on the way and its best cut emitted at the end.
#include "mip/sep/flow/aggregate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/flow/aggregate_internal.h"
#include "mip/sep/flow/flow.h"

using flowsep::View;

namespace flowagg {

// pos refers to the context's scratch array rather than a copy, so marks set here outlive the
// object until clear_marks. tI is intTol clamped to [1e-6, 1e-4]: 1e-3 becomes 1e-4.
Agg::Agg(BnbContext *c, CutWorkspace *ws, const double *pt, const FlowAggregateArgs &args, std::vector<int> &rows)
    : v(c, ws), x(pt), a(args), pos(flowsep::scratch(c).aggPos), aggRows(rows) {
  s = args.orientation < 0 ? -1 : 1;
  tF = std::fmax(1e-5, v.feasTol);
  tI = std::fmax(std::fmin(v.intTol, 1e-4), 1e-6);
  hasCones = v.lp.nCones > 0 || v.lp.nQuadTerms > 0;
}

bool Agg::has_vb(int k) const { return v.w->vlbLiteral[k] != 0 || v.w->vubLiteral[k] != 0; }
bool Agg::continuous(int k) const { return !v.treated_integer(k); }

// Only the sign of s * c matters: positive looks at the lower bound, negative at the upper.
// Without variable bounds, a column at its bound within tF is no candidate, and one away from it
// or without a finite bound is bad. With s = 1, c = 2, lb = 0, x = 0.5 gives 2 and x = 0 gives 0.
// Integer columns become candidates only from pass 4 on.
int Agg::classify(int k, double c) const {
  if (v.fixed(k)) return 0;
  const double d = s * c;
  if (!continuous(k)) return a.pass >= 4 && v.w->colScore[k] < v.intTol ? 1 : 0;
  if (!has_vb(k)) {
    const double bound = d > 0.0 ? v.lb[k] : v.ub[k];
    if (d == 0.0 || std::fabs(bound) >= 1e28) return 2;
    const double dist = d > 0.0 ? x[k] - v.lb[k] : v.ub[k] - x[k];
    if (dist >= tF) return 2;
    if (dist < -tF) return 1;
    return 0;
  }
  const bool side = d > 0.0 ? (v.w->vlbLiteral[k] != 0 || v.lb[k] > -1e28) : (v.w->vubLiteral[k] != 0 || v.ub[k] < 1e28);
  return side && (v.w->colScore[k] <= tF || a.pass >= 2) ? 1 : 2;
}

int Agg::find(int k) const {
  for (int p = front; p < end; ++p)
    if (clist[static_cast<size_t>(p)] == k || clist[static_cast<size_t>(p)] == -1 - k) return p;
  return -1;
}

// Fills the hole without shifting, so order is lost but the failed zone stays last. Removing
// position 0 from [a, b, c | f, g] moves c to the front and g into c's place: [c, b | g, f].
void Agg::remove_at(int p) {
  const int normalEnd = end - failed;
  if (p >= normalEnd) {
    clist[static_cast<size_t>(p)] = clist[static_cast<size_t>(end - 1)];
    --failed;
  } else {
    clist[static_cast<size_t>(p)] = clist[static_cast<size_t>(normalEnd - 1)];
    clist[static_cast<size_t>(normalEnd - 1)] = clist[static_cast<size_t>(end - 1)];
  }
  --end;
  clist.resize(static_cast<size_t>(end));
}

// The new entry is swapped with the first failed one, which keeps it out of the failed zone: [a, b
// | f, g] plus n gives [a, b, n | g, f].
void Agg::list(int k, int kind) {
  clist.push_back(kind == 2 ? -1 - k : k);
  ++end;
  if (failed > 0) std::swap(clist[static_cast<size_t>(end - 1)], clist[static_cast<size_t>(end - 1 - failed)]);
}

double Agg::coef_of(int k) const {
  const int p = pos[static_cast<size_t>(k)];
  return p >= 0 ? coef[static_cast<size_t>(p)] : 0.0;
}

// The column must not be in the row yet: a second entry would take over pos and leave the first
// unreachable through it.
void Agg::add_entry(int k, double c) {
  pos[static_cast<size_t>(k)] = static_cast<int>(cols.size());
  cols.push_back(k);
  coef.push_back(c);
}

// Walks cols instead of all n columns, so the cost follows the row's length; eliminated columns
// still in cols are reset to -1 too.
void Agg::clear_marks() {
  for (int k : cols) pos[static_cast<size_t>(k)] = -1;
}

// Fixed columns are not passed to f but still count in len. For a pool cut 2x + 3y <= 10 with y
// fixed at 2, f sees only 2x, the right-hand side is 4 and len is 2.
bool Agg::for_row(int r, const std::function<void(int, double)> &f, double *rhs, int *sense, int *len) const {
  if (r < v.m) {
    int c = 0;
    for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)]) {
      if (e.index < 0 || e.index >= v.n || e.value == 0.0) continue;
      ++c;
      if (!v.fixed(e.index)) f(e.index, e.value);
    }
    if (rhs) *rhs = v.row_rhs(r);
    if (sense) *sense = v.row_sense(r);
    if (len) *len = c;
    return true;
  }
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  double b = 0.0;
  char sc = 'N';
  pool_peek_cut(v.ctx->work_model, r - v.m, nullptr, &sc, nullptr, &nnz, &idx, &val, &b);
  if (nnz <= 0) return false;
  int c = 0;
  for (int q = 0; q < nnz; ++q) {
    const int k = idx[q];
    if (k < 0 || k >= v.n || val[q] == 0.0) continue;
    ++c;
    if (v.fixed(k)) b -= val[q] * v.lb[k];
    else f(k, val[q]);
  }
  if (rhs) *rhs = b;
  if (sense) *sense = sc == 'L' ? 1 : sc == 'G' ? -1 : 0;
  if (len) *len = c;
  return true;
}

// Changes nothing in the row; nc and nb are differences and can be negative. Each new coefficient
// is old - ark * lambda: 4 - 2 * 1.5 leaves 1. Column j is skipped because lambda is chosen to
// cancel it.
bool Agg::evaluate(int r, int j, double lambda, Eval &e) const {
  e = Eval();
  bool refused = false;
  for_row(
      r,
      [&](int k, double ark) {
        if (refused || k == j) return;
        const int p = pos[static_cast<size_t>(k)];
        // The row would bring back a column already eliminated, so it is refused; the flag makes
        // the callback ignore the remaining entries.
        if (p <= -2) {
          refused = true;
          return;
        }
        const double old = p >= 0 ? coef[static_cast<size_t>(p)] : 0.0;
        const double nw = old - ark * lambda;
        if (std::fabs(nw) > 1e8) {
          refused = true;
          return;
        }
        if (std::fabs(nw) < v.zeroTol) {
          if (p >= 0 && continuous(k)) {
            --e.nc;
            const int q = find(k);
            if (q >= 0 && clist[static_cast<size_t>(q)] < 0) --e.nb;
          }
          return;
        }
        if (!continuous(k)) {
          ++e.ni;
          if (v.w->colScore[k] > tI) {
            ++e.nf;
            e.S += v.w->colScore[k];
          }
          return;
        }
        if (a.pass >= 2) e.S += v.w->colScore[k];
        const bool fresh = p < 0;
        const bool signChange = !fresh && (old > 0.0) != (nw > 0.0);
        // classify depends on the coefficient's sign and not its size, so a column that keeps its
        // sign keeps its status.
        if (!fresh && !signChange) return;
        const bool usable = classify(k, nw) != 2;
        if (fresh) {
          ++e.nc;
          if (usable) e.S += v.w->colScore[k];
          else ++e.nb;
        } else {
          const int q = find(k);
          const bool wasBad = q >= 0 && clist[static_cast<size_t>(q)] < 0;
          if (wasBad && usable) --e.nb;
          if (!wasBad && !usable) ++e.nb;
        }
      },
      nullptr, nullptr, nullptr);
  if (refused) return false;
  if (r < v.m && v.row_is_equality(r)) e.S *= 2.0;
  return true;
}

// Returns a position in clist, not a column. Before pass 4 any bad entry beats the good ones;
// among bad ones the largest distance wins, then the longer column. If nothing is chosen, *colLen
// stays n.
int Agg::pick(int lo, int hi, int *colLen) const {
  int chosen = -1;
  bool chosenBad = false;
  double bestBad = -1.0, bestGood = 0.0;
  int bestLen = -1;
  *colLen = v.n;
  for (int p = lo; p < hi; ++p) {
    const int e = clist[static_cast<size_t>(p)];
    const bool bad = e < 0;
    const int k = bad ? -1 - e : e;
    if (pos[static_cast<size_t>(k)] < 0) continue;  // no longer in the row
    const double c = coef_of(k);
    int len = 0;
    v.for_column(k, [&](int, double av) { len += av != 0.0; });
    const double score = v.w->colScore[k] * std::fabs(c);
    if (bad && a.pass < 4) {
      double dist;
      // A missing bound of huge magnitude gives a huge distance, so such columns are eliminated
      // first.
      if (v.w->vlbLiteral[k] == 0 && s * c > 0.0) dist = x[k] - v.lb[k];
      else if (v.w->vubLiteral[k] == 0 && s * c < 0.0) dist = v.ub[k] - x[k];
      else dist = v.w->colScore[k];
      if (chosen < 0 || !chosenBad || dist > bestBad || (dist == bestBad && len > bestLen)) {
        chosen = p, chosenBad = true, bestBad = dist, bestLen = len;
      }
      continue;
    }
    if (bad && chosen < 0) {
      chosen = p, chosenBad = true, bestGood = score, bestLen = len;
      continue;
    }
    if (chosenBad) continue;
    // bestGood starts at 0, so before pass 5 a good entry with score 0 is not picked.
    const bool better = a.pass >= 5 ? (chosen < 0 || score > bestGood || (score == bestGood && len > bestLen))
                                    : score > bestGood;
    if (better) {
      chosen = p, chosenBad = bad, bestGood = score, bestLen = len;
    }
  }
  if (chosen >= 0) *colLen = bestLen;
  return chosen;
}

}  // namespace flowagg

// A slack of -0.5 is a violation of 0.5 on a less-or-equal row and 0 on a greater-or-equal one; an
// index outside the model rows gives 0.
double flow_row_violation(BnbContext *ctx, CutWorkspace *work, int r, const double *x) {
  View v(ctx, work);
  if (r < 0 || r >= v.m) return 0.0;
  const double sl = v.slack_value(r, x);
  switch (v.lp.rowSense[static_cast<size_t>(r)]) {
    case BB_SENSE_L: return std::fmax(-sl, 0.0);
    case BB_SENSE_G: return std::fmax(sl, 0.0);
    case BB_SENSE_E: return std::fabs(sl);
    default: return 0.0;
  }
}
