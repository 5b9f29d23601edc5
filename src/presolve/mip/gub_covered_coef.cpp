// Coefficient tightening of a row covered by GUB groups: an equality group of equal
// literal coefficients is substituted out, the members of each GUB group are reduced
// or lifted against the room the row leaves without the group (or the whole group is
// shifted by it), and each own-group entry gets the classic coefficient tightening
// against the room without its own term.  The integer points of the row stay; more of
// its relaxation is cut off.
#include <cmath>
#include <cstdlib>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"

namespace {

class CoefPass {
 public:
  CoefPass(int mode, int coefSwitch, MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R,
           int *rewritten, int *changed)
      : mode_(mode), coefSwitch_(coefSwitch), ctx_(ctx), counts_(counts), R_(*R), rewritten_(rewritten),
        changed_(changed) {
    tol_ = mpre_zero_tol(ctx);
    ftol_ = mpre_feas_tol(ctx);
    ptol_ = std::fmax(1e-4, ftol_);
    small_ = std::fmax(1e-6, 10 * ftol_);
    class12_ = ctx->lp->rowClass[static_cast<size_t>(R->r)] == ROWCLASS_VARBOUND;
  }

  // members(k, out) lists the positions of GUB group k.
  template <class Members>
  void run(Members members) {
    std::vector<int> pos;
    for (int k = 0; k < R_.g; ++k) {
      pos.clear();
      members(k, &pos);
      if (gub_group(k, pos)) return;
    }
    for (int label = R_.g + 1; label <= R_.G; ++label) own_group(label);
  }

  // The equality substitution runs only in main mode, unless the caller says so.
  bool eqAnyMode = false;

 private:
  double d(int k) const { return R_.literal_coef(k); }
  bool eq(int k) const { return R_.equality_member(k); }

  // Replacing a by nv is worth it (nv may come back as exactly 0); false when not.
  bool worthy(double a, double *nv) const {
    const double n = std::fabs(*nv), diff = std::fabs(std::fabs(a) - n);
    const bool ok = ((n < 1e8 || std::fabs(a) > 10 * n) && diff > (1 + n) * 1000 * ftol_) ||
                    (class12_ && diff > (1 + n) * 100 * ftol_);
    if (!ok) return false;
    if (n < tol_) {
      *nv = 0.0;
      return true;
    }
    return !((*nv != 0.0 && n < small_) || (tol_ < n && n < 1e-6));
  }

  // Position k's stored coefficient becomes nv in the copy and in both matrices.
  void write(int k, double nv) {
    R_.coefs[static_cast<size_t>(k)] = nv;
    mpre_set_coef(ctx_, counts_, R_.r, R_.cols[static_cast<size_t>(k)], nv);
    if (nv == 0.0) *rewritten_ = 1;
    *changed_ = 1;
  }
  void shift_rhs(double delta) {
    ctx_->rhs[static_cast<size_t>(R_.r)] += delta;
    ctx_->lp->rowFlags[static_cast<size_t>(R_.r)] |= BB_ROW_INEXACT;
  }

  // GUB group k with member positions pos; true when the routine ends here.
  bool gub_group(int k, const std::vector<int> &pos) {
    const int p = R_.groupMinPos[static_cast<size_t>(k)], q = R_.groupMaxPos[static_cast<size_t>(k)];
    const int sense = ctx_->lp->rowSense[static_cast<size_t>(R_.r)];
    if ((mode_ == 1 || eqAnyMode) && coefSwitch_ && p >= 0 && q >= 0 && eq(p) && d(p) == d(q) && substitute(pos, d(p)))
      return true;
    if (p < 0) return false;
    const bool isEq = eq(p);
    const int H = R_.G - R_.g;
    double S;
    if (sense > 0 && R_.finiteMax == H) S = R_.slackMax + (isEq ? d(q) : std::fmax(0.0, d(q)));
    else if (sense < 0 && R_.finiteMin == H) S = R_.slackMin + (isEq ? d(p) : std::fmin(0.0, d(p)));
    else return false;
    double Sp = std::fmax(S, 0.0), Sm = std::fmin(S, 0.0);
    if (std::fabs(Sp) < tol_) Sp = 0.0;
    if (std::fabs(Sm) < tol_) Sm = 0.0;
    double rhs = 0.0;
    bool any = false, extreme = false;
    for (int k2 : pos) {
      const double dk = d(k2);
      double nd = NAN;
      if (sense > 0) {
        if (dk < 0 && dk < S && 0.95 * std::fabs(dk) > std::fabs(Sm)) nd = Sm;
        else if (dk > 0 && Sp > 0 && 0.95 * Sp > dk) nd = Sp;
      } else {
        if (dk > 0 && dk > S && 0.95 * dk > Sp) nd = Sp;
        else if (dk < 0 && Sm < 0 && 0.95 * Sm < dk) nd = Sm;
      }
      if (std::isnan(nd) || !worthy(dk, &nd)) continue;
      const bool comp = R_.entryKind[static_cast<size_t>(k2)] < 0;
      const double stored = comp ? -nd : nd;
      if (comp) rhs += stored - R_.coefs[static_cast<size_t>(k2)];
      write(k2, stored);
      any = true;
      extreme = extreme || k2 == p || k2 == q;
    }
    if (any) {
      shift_rhs(rhs);
      return extreme;
    }
    // The whole group moves by S when every member's new value is worth it.
    if (isEq || !(sense > 0 ? S > ptol_ : S < -ptol_)) return false;
    std::vector<double> nds;
    for (int k2 : pos) {
      double nd = d(k2) - S;
      if (std::fabs(nd) < tol_) nd = 0.0;
      if (!worthy(d(k2), &nd)) return false;
      nds.push_back(nd);
    }
    if (pos.empty()) return false;
    rhs = -S;
    for (size_t i = 0; i < pos.size(); ++i) {
      const bool comp = R_.entryKind[static_cast<size_t>(pos[i])] < 0;
      if (comp) rhs += S;
      write(pos[i], comp ? -nds[i] : nds[i]);
    }
    shift_rhs(rhs);
    return true;
  }

  // An equality group of literal coefficients all D leaves r: its members add the
  // constant D to the row.  true when a member changed.
  bool substitute(const std::vector<int> &pos, double D) {
    double rhs = -D;
    bool any = false;
    for (int k2 : pos) {
      const double a = R_.coefs[static_cast<size_t>(k2)];
      if (a == 0.0) continue;
      double na;
      if (R_.entryKind[static_cast<size_t>(k2)] < 0) {
        rhs += D;
        na = a + D;
      } else {
        na = a - D;
      }
      if (std::fabs(na) < tol_) na = 0.0;
      write(k2, na);
      any = true;
    }
    if (!any) return false;
    *rewritten_ = 1;
    shift_rhs(rhs);
    return true;
  }

  // The entry of own group label: its coefficient against the room without its term.
  void own_group(int label) {
    const int k = R_.groupMaxPos[static_cast<size_t>(label - 1)];
    if (k < 0) return;
    const int x = R_.cols[static_cast<size_t>(k)];
    const double a = R_.coefs[static_cast<size_t>(k)];
    if (a == 0.0 || R_.entryKind[static_cast<size_t>(k)] == GUB_KIND_CONTINUOUS || ctx_->colCount[static_cast<size_t>(x)] < 0)
      return;
    const double l = ctx_->lb[x], u = ctx_->ub[x];
    const bool lf = l > -BB_ACT_INF, uf = u < BB_ACT_INF;
    const int sense = ctx_->lp->rowSense[static_cast<size_t>(R_.r)];
    const int H = R_.G - R_.g;
    double S;
    int F;
    if (sense > 0) {
      const bool fin = a > 0 ? uf : lf;
      S = R_.slackMax + (fin ? a * (a > 0 ? u : l) : 0.0);
      F = R_.finiteMax - (fin ? 1 : 0);
    } else if (sense < 0) {
      const bool fin = a > 0 ? lf : uf;
      S = R_.slackMin + (fin ? a * (a > 0 ? l : u) : 0.0);
      F = R_.finiteMin - (fin ? 1 : 0);
    } else {
      return;
    }
    if (F != H - 1) return;
    // O1 against the lower bound, O2 against the upper bound, O3 for a column of
    // range 1; the first that applies is taken.
    double t = NAN, drhs = 0.0;
    const double g = sense > 0 ? 1.0 : -1.0;  // mirror of the >= row
    auto clip = [this](double v) { return std::fabs(v) < tol_ ? 0.0 : v; };
    if (lf && g * a < 0) {
      const double c = clip(g > 0 ? std::fmin(0.0, S - a * l) : std::fmax(0.0, S - a * l));
      if (0.95 * std::fabs(a) > std::fabs(c)) t = c, drhs = (c - a) * l;
    }
    if (std::isnan(t) && uf && g * a > 0) {
      const double c = clip(g > 0 ? std::fmax(0.0, a * u - S) : std::fmin(0.0, a * u - S));
      if (0.95 * std::fabs(a) > std::fabs(c)) t = c, drhs = (c - a) * u;
    }
    if (std::isnan(t) && u - l == 1.0 && (g > 0 ? S >= a * l + ptol_ : S <= a * l - ptol_)) {
      const double Rm = S - a * l;
      t = a - Rm;
      if (g > 0 && !(t > tol_)) t = 0.0;
      drhs = -Rm * u;
    }
    if (std::isnan(t) || !worthy(a, &t)) return;
    write(k, t);
    shift_rhs(drhs);
    R_.groupMaxPos[static_cast<size_t>(label - 1)] = -1 - k;
  }

  int mode_, coefSwitch_;
  MipPresolveCtx *ctx_;
  MipPresolveCounts *counts_;
  GubRowGroups &R_;
  int *rewritten_, *changed_;
  double tol_, ftol_, ptol_, small_;
  bool class12_;
};

}  // namespace

void gub_covered_coef_tighten(int mode, int coefSwitch, MipPresolveCtx *ctx, MipPresolveCounts *counts,
                              GubRowGroups *R, int *rewritten, int *changed) {
  const int len = static_cast<int>(R->cols.size());
  if (R->g > 100 && len > 100) return;
  CoefPass pass(mode, coefSwitch, ctx, counts, R, rewritten, changed);
  pass.run([&](int k, std::vector<int> *pos) {
    for (int p = 0; p < len; ++p)
      if (ctx->colCount[static_cast<size_t>(R->cols[static_cast<size_t>(p)])] >= 0 &&
          R->colPos[R->cols[static_cast<size_t>(p)]] == k + 1)
        pos->push_back(p);
  });
}

void gub_covered_coef_tighten_listed(int mode, int coefSwitch, MipPresolveCtx *ctx, MipPresolveCounts *counts,
                                     GubRowGroups *R, int *rewritten, int *changed, int *list, int nList) {
  CoefPass pass(mode, coefSwitch, ctx, counts, R, rewritten, changed);
  pass.eqAnyMode = true;
  int start = 0;  // where the previous group's run began
  pass.run([&](int k, std::vector<int> *pos) {
    auto label = [&](int i) { return R->colPos[R->cols[static_cast<size_t>(list[i])]]; };
    int i = start;
    while (i < nList && (label(i) == 0 || label(i) < k + 1)) ++i;
    // Within the run of positions labelled k + 1 or 0, those of k + 1 move to the front.
    int end = i;
    while (end < nList && (label(end) == k + 1 || label(end) == 0)) ++end;
    int w = i;
    std::vector<int> zeros;
    for (int t = i; t < end; ++t) {
      if (label(t) == k + 1) list[w++] = list[t];
      else zeros.push_back(list[t]);
    }
    for (int z : zeros) list[w++] = z;
    for (int t = i; t < i + (end - i - static_cast<int>(zeros.size())); ++t) {
      const int p = list[t];
      if (ctx->colCount[static_cast<size_t>(R->cols[static_cast<size_t>(p)])] >= 0) pos->push_back(p);
    }
    start = i;
  });
}
