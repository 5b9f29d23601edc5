// Two steps of phase B that look at other rows than the GUB items' set rows as groups:
// the equality set rows that lie wholly in r (their literals sum to exactly 1, so a
// common literal coefficient D can be taken out of r as the constant D), and the short
// rows over r's own-group binaries (which bound the joint contribution of their columns
// to r's activity, or which r implies).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_phase_b_run.h"

namespace {

double set_sign(const MipPresolveCtx *ctx, int R) {
  return ctx->lp->rowClass[static_cast<size_t>(R)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
}

}  // namespace

void GubPhaseB::equality_rows_inside() {
  BbLpData *lp = ctx_->lp;
  struct Lit {
    int col;
    double d;
    bool compl_;
  };
  std::vector<Lit> lits;
  // Entry c leaves r.
  auto drop = [&](int c) {
    R_.colPos[c] = 0;
    mpre_set_coef(ctx_, counts_, r_, c, 0.0);
    if (!lp->termCount.empty()) lp->termCount[static_cast<size_t>(r_)] -= 1;
  };
  double &rhs = ctx_->rhs[static_cast<size_t>(r_)];
  for (int t : *items_) {
    const int R = (*W_.itemRow)[static_cast<size_t>(t)];
    if (R < 0 || R == r_ || mpre_row_removed(ctx_, R) || lp->rowSense[static_cast<size_t>(R)] != MPRE_SENSE_E)
      continue;
    const int cls = lp->rowClass[static_cast<size_t>(R)];
    if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) continue;
    const auto &row = lp->rowMatrix[static_cast<size_t>(R)];
    const int terms = entries_of(R);
    if (row.empty() || terms > unitRange_ || terms > W_.itemHits[t]) continue;
    const double sR = set_sign(ctx_, R);
    lits.clear();
    bool inside = true;
    for (const MpreEntry &e : row) {
      if (!live(e.index) || e.value == 0.0) continue;
      if (R_.colPos[e.index] >= 0) {
        inside = false;
        break;
      }
      const double a = coef_in_r(e.index);
      const bool c = e.value * sR < 0;
      lits.push_back({e.index, c ? -a : a, c});
    }
    if (!inside || lits.empty()) continue;
    double lo = lits[0].d, hi = lits[0].d;
    for (const Lit &l : lits) lo = std::min(lo, l.d), hi = std::max(hi, l.d);
    int nlo = 0, nhi = 0;
    for (const Lit &l : lits) nlo += std::fabs(l.d - lo) <= tol_, nhi += std::fabs(l.d - hi) <= tol_;
    const int stored = static_cast<int>(row.size());
    if (std::fabs(hi - lo) < tol_) {
      // Every literal of R counts D in r, and exactly one literal is 1.
      for (const Lit &l : lits) {
        if (l.compl_) rhs -= coef_in_r(l.col);
        drop(l.col);
      }
      rhs -= hi;
    } else if (nlo == stored - 1 || nhi == stored - 1) {
      const double D = nhi >= nlo ? hi : lo;
      double dev = 0.0;
      for (const Lit &l : lits)
        if (std::fabs(l.d - D) > tol_) dev = std::max(dev, std::fabs(l.d - D));
      if (!(dev == 0.0 || (1e-4 < std::fabs(D) && std::fabs(D) < 1e4 && dev > 1e-4))) continue;
      for (const Lit &l : lits) {
        double a = coef_in_r(l.col);
        if (l.compl_) rhs -= a, a = -a;
        double nv = a - D;
        if (std::fabs(nv) <= tol_) {
          drop(l.col);
          continue;
        }
        if (l.compl_) rhs -= nv, nv = -nv;
        mpre_set_coef(ctx_, counts_, r_, l.col, nv);
      }
      rhs -= D;
    } else {
      continue;
    }
    lp->rowFlags[static_cast<size_t>(r_)] |= BB_ROW_INEXACT;
    changed_ = 1;
    remark();
  }
}

int GubPhaseB::small_rows(int *done) {
  *done = 0;
  const BbLpData *lp = ctx_->lp;
  const int cls = lp->rowClass[static_cast<size_t>(r_)], s = lp->rowSense[static_cast<size_t>(r_)];
  if (changed_ || rewritten_ || s == MPRE_SENSE_E || cls == ROWCLASS_SETPACK_COMP || cls == ROWCLASS_SETPACK ||
      cls == ROWCLASS_BIN_VUB)
    return 0;
  const int g = R_.g, G = R_.G, nOwn = G - g;
  double Smin = R_.slackMin, Smax = R_.slackMax;
  int fmin = R_.finiteMin, fmax = R_.finiteMax, H = nOwn;
  struct Term {
    int label;
    double a, c;
  };
  std::vector<Term> terms;
  for (int label = g + 1; label <= G; ++label) {
    const int k = R_.groupMaxPos[static_cast<size_t>(label) - 1];
    if (k < 0 || R_.entryKind[static_cast<size_t>(k)] == GUB_KIND_CONTINUOUS) continue;
    const int x = R_.cols[static_cast<size_t>(k)];
    const double a = R_.coefs[static_cast<size_t>(k)];
    const int cnt = ctx_->colCount[static_cast<size_t>(x)];
    if (cnt < 1 || cnt > 10 || !mpre_is_int(ctx_, x) || ctx_->lb[x] != 0.0 || ctx_->ub[x] != 1.0) continue;
    const std::vector<MpreEntry> col = lp->colMatrix[static_cast<size_t>(x)];
    for (const MpreEntry &ce : col) {
      const int R = ce.index;
      if (R == r_ || ce.value == 0.0 || mpre_row_removed(ctx_, R)) continue;
      const int c2 = lp->rowClass[static_cast<size_t>(R)];
      if (c2 != ROWCLASS_BIN_KNAP && c2 != ROWCLASS_BIN_UNIT && c2 != ROWCLASS_BIN_BALANCE &&
          c2 != ROWCLASS_SETCOVER && c2 != ROWCLASS_SETCOVER_COMP)
        continue;
      if (entries_of(R) > std::min(5, nOwn)) continue;
      const int senseR = lp->rowSense[static_cast<size_t>(R)];
      const double sigma = senseR != 0 ? senseR : (s * a * ce.value >= 0 ? 1.0 : -1.0);
      // Every entry of R is an own-group binary of r pulling the same way in both rows.
      terms.clear();
      bool ok = true;
      for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(R)]) {
        if (ctx_->colCount[static_cast<size_t>(e.index)] <= 0) continue;
        const int lab = R_.colPos[e.index];
        const int p = lab > g && lab <= G ? R_.groupMaxPos[static_cast<size_t>(lab) - 1] : -1;
        if (p < 0 || R_.entryKind[static_cast<size_t>(p)] == GUB_KIND_CONTINUOUS ||
            R_.cols[static_cast<size_t>(p)] != e.index) {
          ok = false;
          break;
        }
        const double ai = R_.coefs[static_cast<size_t>(p)], ci = sigma * e.value;
        if (!(ai * s * ci > 0)) {
          ok = false;
          break;
        }
        terms.push_back({lab, ai, ci});
      }
      if (!ok || terms.empty()) continue;
      double rho = sigma * ctx_->rhs[static_cast<size_t>(R)];
      for (const Term &q : terms)
        if (q.c < 0) rho -= q.c;
      // R's columns taken out of r's activity.
      double rSmin = Smin, rSmax = Smax;
      int rfmin = fmin, rfmax = fmax;
      for (const Term &q : terms) {
        const int j = R_.cols[static_cast<size_t>(R_.groupMaxPos[static_cast<size_t>(q.label) - 1])];
        const double l = ctx_->lb[j], u = ctx_->ub[j];
        const double lowB = q.a > 0 ? l : u, upB = q.a > 0 ? u : l;
        if (std::fabs(lowB) < BB_ACT_INF) rSmin += q.a * lowB, --rfmin;
        if (std::fabs(upB) < BB_ACT_INF) rSmax += q.a * upB, --rfmax;
      }
      const int rH = H - static_cast<int>(terms.size());
      const double w = s > 0 ? rSmin : rSmax;
      const int wCount = s > 0 ? rfmin : rfmax;
      double A = s * w;
      for (const Term &q : terms)
        if (q.c < 0) A -= s * q.a;
      bool implied = wCount == rH && A > ftol_ && rho > ftol_ && senseR != 0;
      for (const Term &q : terms) implied = implied && std::fabs(rho / A * q.a) >= std::fabs(q.c);
      if (implied) {
        // r's own room for R's columns never lets R be violated.
        pre_remove_row(ctx_, R, counts_);
        changed_ = 1;
        break;
      }
      if (!(rho > 0)) continue;
      // The largest contribution of R's columns to s times r's activity while R holds.
      std::stable_sort(terms.begin(), terms.end(), [](const Term &p, const Term &q) {
        return std::fabs(p.a / p.c) > std::fabs(q.a / q.c);
      });
      // Greedy by ratio over the room rho that R leaves, the last entry taken in part:
      // the bound of the relaxation of R.  An entry with s a < 0 counts -|a_i| while its
      // literal is 0 and nothing once it is 1.
      double B = 0.0, room = rho;
      for (const Term &q : terms) {
        if (std::fabs(q.c) < room) {
          if (s * q.a > 0) B += std::fabs(q.a);
          room -= std::fabs(q.c);
          continue;
        }
        B += room / std::fabs(q.c) * std::fabs(q.a) - (s * q.a < 0 ? std::fabs(q.a) : 0.0);
        break;
      }
      for (const Term &q : terms) {
        int &p = R_.groupMaxPos[static_cast<size_t>(q.label) - 1];
        p = -1 - p;
      }
      // R's columns leave the running state.  On the side that bounds r's room (the
      // minimum side for s > 0, the maximum side for s < 0) each of them stays at the
      // bound where its literal in R is 0: that point satisfies R (rho > 0), so it is
      // still the extreme there.  Taking those terms out would hand their room to the
      // later rows R and could declare one of them implied when it is not.  On the
      // other side R's columns contribute at most B.
      fmin = rfmin, fmax = rfmax, H = rH;
      if (s > 0) Smax = rSmax - s * B;
      else Smin = rSmin - s * B;
      if ((s > 0 && Smax >= 0 && fmax == H) || (s < 0 && Smin <= 0 && fmin == H)) {
        *done = 1;
        return remove_r(84);
      }
      const int keepG = R_.G;
      R_.G = g + H;
      R_.slackMin = Smin, R_.slackMax = Smax, R_.finiteMin = fmin, R_.finiteMax = fmax;
      gub_covered_coef_tighten(0, W_.coefSwitch, ctx_, counts_, &R_, &rewritten_, &changed_);
      R_.G = keepG;
      break;
    }
  }
  return 0;
}
