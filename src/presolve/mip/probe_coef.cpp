// Coefficient tightening from one propagated probe side of an integer column j.  While
// the side's bounds stand, the rest of each row of j reaches only what the side allows;
// j's coefficient a becomes a' and the right-hand side moves with it so that the row is
// unchanged where j takes the other side's value (ub after the down side x_j <= ub - 1,
// lb after the up side x_j >= lb + 1) and as tight as the side allows.  A second step
// rounds the rest of an integral row to a multiple of its gcd.
//
// The side's bounds must follow from the rows alone: a side that used a dual argument
// (which holds for some no-worse point only) must not be used here.
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"

namespace {

struct Tightener {
  ProbeState &S;
  int j;
  double lb, ub;
  bool up;  // the up side x_j >= lb + 1 (else the down side x_j <= ub - 1)
  int result = 0;

  MipPresolveCtx *ctx() const { return S.ctx; }
  double ft() const { return std::max(1e-7, S.ft); }

  // Rules shared by the activity steps: significance, the step limit, zero and the
  // smallest coefficient accepted.  False when a' is not taken.
  bool accept(double a, double *ap) const {
    double v = *ap;
    if (!(std::fabs(std::fabs(v) - std::fabs(a)) > (std::fabs(a) + 1.0) * 100.0 * ft())) return false;
    if (a * v >= 0.0 && std::fabs(a - v) > 1e6 && std::fabs(v) < 1000.0 && std::fabs(v) < std::fabs(a))
      v = a > 0.0 ? std::min(a - 1e6, 50.0 * std::max(v, 1.0)) : std::max(a + 1e6, 50.0 * std::min(v, -1.0));
    if (std::fabs(v) < S.z) v = 0.0;
    else if (std::fabs(v) < (up ? 10.0 * ft() : 1000.0 * S.z)) return false;
    *ap = v;
    return true;
  }

  // Activity step: the candidate for coefficient a of j in row i from an exact scan of
  // the rest of the row under the side's bounds.
  bool activity_candidate(int i, double a, double *ap) const {
    const MipPresolveCtx *c = ctx();
    const int s = c->lp->rowSense[i];
    if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return false;
    const MprbRowScan r = mprb_scan_row(c, i, j);
    const int others = r.n - 1;  // the scan counts the slack
    if (!up) {
      if (s == MPRE_SENSE_L) {
        if (a <= 0.0 || r.fmax != others) return false;
        *ap = a * ub - r.rmax;
        if (!(*ap < a)) return false;
        *ap = std::max(*ap, 0.0);
      } else {
        if (a >= 0.0 || r.fmin != others) return false;
        *ap = a * ub - r.rmin;
        if (!(*ap > a)) return false;
        *ap = std::min(*ap, 0.0);
      }
      return true;
    }
    if (s == MPRE_SENSE_L) {
      const double R = r.rmax;
      if (r.fmax != others || !(R > a * (lb + 1.0))) return false;
      if (a < 0.0) *ap = std::min(R - a * lb, 0.0);
      else if (ub - lb == 1.0) *ap = R - a * lb;
      else return false;
    } else {
      const double R = r.rmin;
      if (r.fmin != others || !(a * (lb + 1.0) > R)) return false;
      if (a > 0.0) *ap = std::max(R - a * lb, 0.0);
      else if (ub - lb == 1.0) *ap = R - a * lb;
      else return false;
    }
    return *ap != a;
  }

  // Writes a' for a in row i; the right-hand side moves by (a' - a) times the value of
  // the other side, so the row is unchanged there.  The counters follow the side's bounds.
  void apply(int i, double a, double ap, bool activity) {
    MipPresolveCtx *c = ctx();
    BbLpData *lp = c->lp;
    const double ref = up ? lb : ub;
    const double move = (ap - a) * ref;
    const int s = lp->rowSense[i];
    if (ap == 0.0) {
      // The row's entry count, before the removal after the down side's activity step and
      // after it otherwise: a row left with fewer than two entries wants the core reductions.
      const int entries = static_cast<int>(lp->rowMatrix[i].size()) - (activity && !up ? 0 : 1);
      if (entries < 2) S.reductionsWanted |= 2;
      if (c->colCount[j] < 3) S.reductionsWanted |= 4;
    }
    c->rhs[i] += move;
    mpre_set_coef(c, S.counts, i, j, ap);
    mpre_refresh_row(c, i);
    if (static_cast<size_t>(i) < S.rowMax.size()) S.rowMax[i] = std::max(S.rowMax[i], std::fabs(ap));
    result = std::max(result, activity || ap == 0.0 ? 2 : 1);
    if (!activity) return;
    unsigned char &cls = lp->rowClass[i];
    if (ap != 0.0) {
      if (cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP || cls == ROWCLASS_BIN_UNIT ||
          cls == ROWCLASS_BIN_BALANCE || cls == ROWCLASS_SETPACK || cls == ROWCLASS_BIN_VUB ||
          cls == ROWCLASS_SETPACK_COMP)
        cls = ROWCLASS_BIN_KNAP;
    } else if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_BIN_VUB || cls == ROWCLASS_SETPACK_COMP) {
      // A set row that lost j: unit binaries still, in set form only when the literal of
      // j was complemented and the right-hand side moved with it, or the other way round.
      const int o = cls == ROWCLASS_SETPACK_COMP ? -1 : (s >= 0 ? 1 : -1);
      if ((a * o > 0.0 && move != 0.0) || (a * o < 0.0 && move == 0.0)) cls = ROWCLASS_BIN_UNIT;
    }
  }

  // Rounds the rest of an integral row of a unit-range j to a multiple of its gcd; the
  // columns the side fixed count as constants.
  void integral_step(int i) {
    MipPresolveCtx *c = ctx();
    BbLpData *lp = c->lp;
    const int s = lp->rowSense[i];
    if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return;
    if (ub - lb != 1.0 || lp->rowMatrix[i].size() >= 100) return;
    const int cls = lp->rowClass[i];
    if (cls != ROWCLASS_BIN_KNAP && cls != ROWCLASS_INT_GENERAL) return;
    const double a = mpre_coef(c, i, j);
    if (a == 0.0) return;
    int nFixed = 0;
    double F = 0.0;
    for (const MpreEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || c->colCount[k] < 0 || c->lb[k] != c->ub[k]) continue;
      ++nFixed;
      F += e.value * c->lb[k];
    }
    if (nFixed == 0 || (up && nFixed >= 20)) return;
    int g = 0, nCont = 0;
    double rg = 0.0;
    const int res = pre_row_coef_gcd_scaled(lp, c->ip, c->colCount.data(), &g, &rg, 1.0, i, S.z, 0.5, &nCont,
                                            nullptr, c->lb, c->ub, j);
    if (res < 1 || nCont > 0 || g < 1) return;
    const double r = c->rhs[i] - F - a * c->lb[j];
    const double q = std::fabs(r / g);
    if (!(q < 1e8) || std::fabs(q - std::trunc(q + 1e-5)) <= 1e-5) return;
    const double M = s == MPRE_SENSE_L ? std::floor(r / g) * g : std::ceil(r / g) * g;
    double ap;
    if (!up) {
      const double d = M - r;
      if ((s == MPRE_SENSE_L) != (d < 0.0) || std::fabs(d) <= 1e-5) return;
      ap = a + d;
    } else {
      ap = a + (r - M);
      if (s == MPRE_SENSE_L && a < 0.0) ap = std::min(ap, 0.0);
      if (s == MPRE_SENSE_G && a > 0.0) ap = std::max(ap, 0.0);
      if (!(std::fabs(ap - a) > 1e-5)) return;
    }
    if (!(std::fabs(std::fabs(ap) - std::fabs(a)) > (std::fabs(a) + 1.0) * 100.0 * ft())) return;
    if (std::fabs(ap) < S.z) ap = 0.0;
    else if (std::fabs(ap) < 10.0 * ft()) return;
    apply(i, a, ap, false);
  }

  int run() {
    MipPresolveCtx *c = ctx();
    BbLpData *lp = c->lp;
    const std::vector<MpreEntry> entries = lp->colMatrix[j];
    for (const MpreEntry &e : entries) {
      const int i = e.index;
      if (mpre_row_removed(c, i) || (lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
      if (static_cast<int>(lp->rowFlags2.size()) > i && (lp->rowFlags2[i] & BB_ROW_NONLINEAR)) continue;
      const double a = mpre_coef(c, i, j);
      if (a == 0.0) continue;
      double ap;
      if (activity_candidate(i, a, &ap) && accept(a, &ap)) {
        if (S.effort == 0) {
          c->probeRecords[j].flags |= PROBE_FLAG_COEF;
          return 0;
        }
        apply(i, a, ap, true);
      }
      if (S.effort != 0 && !mpre_row_removed(c, i)) integral_step(i);
    }
    return result;
  }
};

}  // namespace

int mprb_coef_tighten_down(ProbeState &S, int j, double lb, double ub) {
  if (!(ub < BB_ACT_INF) || S.ctx->colCount[j] < 0) return 0;
  return Tightener{S, j, lb, ub, false}.run();
}

int mprb_coef_tighten_up(ProbeState &S, int j, double lb, double ub) {
  if (!(lb > -BB_ACT_INF) || S.ctx->colCount[j] < 0) return 0;
  return Tightener{S, j, lb, ub, true}.run();
}
