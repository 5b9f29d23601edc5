// Candidate rounding: the model is read as set rows with side constraints.  The 0/1
// columns that enter their set rows with one sign and tighten every inequality row
// when switched on are the candidates; starting with every candidate off, they are
// switched on greedily by relaxation value so that each set row is covered once, an
// incomplete cover is improved by exchanges, and the complete cover is repaired,
// rounded, improved and offered.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/heur/round/unit_moves.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/solution_checks.h"

namespace {

struct Cand {
  BnbContext *ctx;
  const double *x0;  // the point handed in
  double *x, *r;
  int n, m, nrows;
  double ft;
  std::vector<int> dir;    // per column: the candidate's signed count, 0 for none
  std::vector<int> score;  // per column (the integer score table)
  int cov = 0, nset = 0;

  bool skip_row(int i) const {
    return i >= m || rnd_sense(ctx, i) == BB_SENSE_N || (rnd_row_flags(ctx, i) & 0x2000u);
  }
  bool covered(int i) const { return std::fabs(r[i]) < 0.1; }
  double on_value(int j) const { return dir[j] > 0 ? 1.0 : 0.0; }
  bool is_on(int j) const { return x[j] == on_value(j); }
  // An inequality row broken by the change delta of column j (coefficient a).
  bool breaks(int i, double a, double delta) const {
    const int s = rnd_sense(ctx, i);
    const double rr = r[i] - a * delta;
    return (s == BB_SENSE_L && rr < -ft) || (s == BB_SENSE_G && rr > ft);
  }
  int set_rows_of(int j) const {
    int k = 0;
    rnd_for_col(ctx, j, [&](int i, double) {
      if (!skip_row(i) && rnd_sense(ctx, i) == BB_SENSE_E) ++k;
    });
    return k;
  }
  // Whether switching the candidate to its other value is refused by one of its rows.
  bool refuses(int j) const {
    const double delta = (1.0 - x[j]) - x[j];
    bool bad = false;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (bad || skip_row(i)) return;
      if (rnd_sense(ctx, i) == BB_SENSE_E) bad = covered(i);
      else bad = breaks(i, a, delta);
    });
    return bad;
  }
  void flip(int j) {
    const double v = 1.0 - x[j];
    const double d = x[j] - v;
    rnd_for_col(ctx, j, [&](int i, double a) { r[i] += a * d; });
    x[j] = v;
  }
};

// Step 1: the candidates, or false when the model does not have the structure.
bool classify(Cand &C) {
  BnbContext *ctx = C.ctx;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= C.n) continue;
    if (rnd_lb(ctx, j) == rnd_ub(ctx, j) || !rnd_in_block(ctx, j)) continue;
    if (rnd_col_flags(ctx, j) & 16u) return false;
    const int cls = rnd_col_class(ctx, j);
    if (cls == 3 || cls == 4 || cls == 17 || cls == 18) continue;
    if (ip.intLower[k] != 0 || ip.intUpper[k] != 1) return false;
    int setPos = 0, setNeg = 0, rowPos = 0, rowNeg = 0;
    bool bad = false;
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (bad || C.skip_row(i)) return;
      const int s = rnd_sense(ctx, i);
      const int rc = rnd_row_class(ctx, i);
      if (s == BB_SENSE_E) {
        if (rc != 3 && rc != 15) {
          bad = true;
          return;
        }
        const double ap = (rc == 15 ? -1.0 : 1.0) * a;
        (ap > 0 ? setPos : setNeg) += 1;
      } else {
        const double app = s == BB_SENSE_L ? a : -a;
        (app > 0 ? rowPos : rowNeg) += 1;
      }
      if ((rowPos && rowNeg) || (setPos && setNeg)) bad = true;
    });
    if (bad) return false;
    if (setPos > 0) {
      if (rowNeg) return false;
      C.dir[j] = setPos;
    } else if (setNeg > 0) {
      if (rowPos) return false;
      C.dir[j] = -setNeg;
    } else {
      return false;
    }
  }
  return true;
}

bool row_in_block(const BnbContext *ctx, int i) {
  if (!rnd_block_mode(ctx)) return true;
  const std::vector<BbEntry> &row = rnd_row(ctx, i);
  return !row.empty() && row[0].index >= 0 && rnd_in_block(ctx, row[0].index);
}

// One exchange sweep: each candidate that is on may give way to replacements that
// cover more set rows.  *changed: something was switched on; returns whether the
// cover grew.
bool sweep(Cand &C, std::vector<int> &L, bool *changed, bool *stop) {
  BnbContext *ctx = C.ctx;
  const int nr = C.nrows;
  std::fill(C.score.begin(), C.score.end(), 0);
  int front = 0, plain = 0;
  for (size_t q = 0; q < L.size(); ++q) {
    const int j = std::abs(L[q]) - 1;
    if (C.is_on(j)) {
      std::swap(L[q], L[static_cast<size_t>(front)]);
      ++front;
      continue;
    }
    int c = 0, u = 0, w = 0;
    const double delta = (1.0 - C.x[j]) - C.x[j];
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (C.skip_row(i)) return;
      if (rnd_sense(ctx, i) == BB_SENSE_E) (C.covered(i) ? c : u) += 1;
      else if (C.breaks(i, a, delta)) ++w;
    });
    int s = 0;
    if (w <= 1 && c <= 1 && u > 0) {
      s = u + (w == 1 ? nr : 0);
      if (C.dir[j] < 0) s = -s;
      ++plain;
    } else if (w == 0 && c == 2 && u > 0) {
      s = 2 * nr + 1;
    }
    C.score[j] = s;
  }
  *changed = false;
  if (plain < 2 || front == 0) {
    *stop = true;
    return false;
  }
  const int covStart = C.cov;
  int *mark = ctx->row_mark;
  std::vector<int> marked, in;
  for (int q = front - 1; q >= 0 && !*stop; --q) {
    const int j = std::abs(L[static_cast<size_t>(q)]) - 1;
    if (!C.is_on(j)) continue;
    marked.clear();
    in.clear();
    int e = 0;
    rnd_for_col(ctx, j, [&](int i, double) {
      if (C.skip_row(i)) return;
      mark[i] = rnd_sense(ctx, i) == BB_SENSE_E ? 1 : -1;
      if (mark[i] == 1) ++e;
      marked.push_back(i);
    });
    int G = 0;
    std::vector<int> jSetRows;
    rnd_for_col(ctx, j, [&](int i, double) {
      if (!C.skip_row(i) && rnd_sense(ctx, i) == BB_SENSE_E) jSetRows.push_back(i);
    });
    for (int i : jSetRows) {
      int best = -1, bestGain = 0;
      bool bestViol = false;
      double bestPref = 0.0;
      for (const BbEntry &en : rnd_row(ctx, i)) {
        const int mc = en.index;
        if (mc < 0 || mc >= C.n || mc == j || en.value == 0.0) continue;
        const int s = C.score[mc];
        if (!(s != 0 && std::abs(s) <= 2 * nr)) continue;
        bool blocked = false;
        rnd_for_col(ctx, mc, [&](int k, double) {
          if (k != i && !C.skip_row(k) && rnd_sense(ctx, k) == BB_SENSE_E && mark[k] == 2) blocked = true;
        });
        if (blocked) continue;
        const double pref = s > 0 ? C.x0[mc] : 1.0 - C.x0[mc];
        const bool viol = std::abs(s) > nr;
        int gain;
        if (viol) {
          bool ok = true;
          const double delta = (1.0 - C.x[mc]) - C.x[mc];
          rnd_for_col(ctx, mc, [&](int k, double a) {
            if (!ok || k == i || C.skip_row(k) || rnd_sense(ctx, k) == BB_SENSE_E) return;
            if ((mark[k] == 0 || mark[k] == -1) && C.breaks(k, a, delta) && mark[k] != -1) ok = false;
          });
          if (!ok) continue;
          gain = std::abs(s) - nr;
          if (!(best < 0 || (bestViol && (bestGain < gain || (bestGain == gain && bestPref < pref))))) continue;
        } else {
          gain = std::abs(s);
          if (!(best < 0 || bestViol || bestGain < gain || (bestGain == gain && bestPref < pref))) continue;
        }
        best = mc;
        bestGain = gain;
        bestViol = viol;
        bestPref = pref;
      }
      if (best < 0) continue;
      G += 1 + bestGain;
      in.push_back(best);
      if (mark[i] == 0) marked.push_back(i);
      mark[i] = 2;
      rnd_for_col(ctx, best, [&](int k, double) {
        if (C.skip_row(k)) return;
        if (rnd_sense(ctx, k) == BB_SENSE_E && mark[k] == 0) {
          mark[k] = 2;
          marked.push_back(k);
        } else if (bestViol && mark[k] == -1) {
          mark[k] = -2;
        }
      });
    }
    if (in.size() == 1 && e == 3 && G == 3) {
      bool done = false;
      for (int i : jSetRows) {
        if (done || mark[i] != 1) continue;
        for (const BbEntry &en : rnd_row(ctx, i)) {
          const int mc = en.index;
          if (mc < 0 || mc >= C.n || mc == j || C.score[mc] != 2 * nr + 1) continue;
          bool ok = true;
          rnd_for_col(ctx, mc, [&](int k, double) {
            if (k == i || C.skip_row(k) || rnd_sense(ctx, k) != BB_SENSE_E) return;
            if (!(!C.covered(k) || mark[k] == 1)) ok = false;
          });
          if (!ok) continue;
          in.push_back(mc);
          G += C.set_rows_of(mc);
          done = true;
          break;
        }
      }
    }
    for (int i : marked) mark[i] = 0;
    if (in.empty() || G <= e) continue;
    const int covBefore = C.cov;
    C.flip(j);
    C.cov -= C.set_rows_of(j);
    for (int mc : in) {
      if (C.is_on(mc) || C.refuses(mc)) continue;
      C.flip(mc);
      C.cov += C.set_rows_of(mc);
      rnd_for_col(ctx, mc, [&](int i, double) {
        if (C.skip_row(i) || rnd_sense(ctx, i) != BB_SENSE_E) return;
        for (const BbEntry &en : rnd_row(ctx, i))
          if (en.index >= 0 && en.index < C.n && rnd_is_int(ctx, en.index)) C.score[en.index] = 0;
      });
      C.score[mc] = 0;
      *changed = true;
    }
    (void)covBefore;
    if (C.cov >= C.nset) *stop = true;
  }
  return C.cov > covStart;
}

// Step 7.1: a violated inequality row repaired by its class 3 and 4 columns, cheapest
// per unit of repair first, each moved toward its safe side only.
void repair_row(Cand &C, int i) {
  BnbContext *ctx = C.ctx;
  const double so = ctx->lpdata.objSign;
  const int s = rnd_sense(ctx, i);
  auto holds = [&]() { return s == BB_SENSE_L ? C.r[i] >= -C.ft : C.r[i] <= C.ft; };
  std::vector<BbEntry> set;
  for (const BbEntry &e : rnd_row(ctx, i)) {
    const int k = e.index;
    if (k < 0 || k >= C.n || e.value == 0.0 || rnd_lb(ctx, k) == rnd_ub(ctx, k)) continue;
    const int cls = rnd_col_class(ctx, k);
    if (cls == 3 || cls == 4) set.push_back(e);
  }
  while (!holds() && !set.empty()) {
    size_t bestAt = set.size();
    double best = 0.0;
    for (size_t q = 0; q < set.size(); ++q) {
      const int k = set[q].index;
      const double wk = (rnd_col_class(ctx, k) == 3 ? so : -so) * rnd_cost(ctx, k);
      const double rho = wk / std::fabs(set[q].value);
      if (rho < 0.0 && (bestAt == set.size() || rho < best)) {
        best = rho;
        bestAt = q;
      }
    }
    if (bestAt == set.size()) return;
    const BbEntry e = set[bestAt];
    set[bestAt] = set.back();
    set.pop_back();
    const int k = e.index, cls = rnd_col_class(ctx, k);
    const double lb = rnd_lb(ctx, k), ub = rnd_ub(ctx, k);
    double t = std::min(std::max(C.x[k] + C.r[i] / e.value, lb), ub);
    if (rnd_is_int(ctx, k)) {
      if (cls == 3) {
        double f = std::trunc(t);
        if (f > t) f -= 1.0;
        t = f;
      } else {
        const double nn = std::trunc(t + 0.5);
        t = t > nn ? nn + 1.0 : nn;
      }
      t = std::min(std::max(t, lb), ub);
    }
    if ((cls == 3 && t < C.x[k]) || (cls == 4 && t > C.x[k])) {
      const double d = C.x[k] - t;
      rnd_for_col(ctx, k, [&](int l, double a) { C.r[l] += a * d; });
      C.x[k] = t;
    }
  }
}

int candidate(BnbContext *ctx, const double *x, int niwork, int ndwork, int *, double *dwork) {
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx), nInt = ctx->ipdata.nIntCols;
  const KXmodel w = ctx->work_model;
  if (niwork < 3 * nInt + m || ndwork <= 3 * n + m) return 0;
  if (static_cast<int>(ctx->lpdata.rowMatrix.size()) < m || !rnd_ensure_marks(ctx)) return 0;
  std::vector<double> rv(static_cast<size_t>(std::max(m, w->nCons)) + 1, 0.0);
  Cand C{ctx, x, dwork, rv.data(), n, m, m, ctx->feas_tol, std::vector<int>(static_cast<size_t>(n), 0),
         std::vector<int>(static_cast<size_t>(n), 0)};
  if (!classify(C)) return 0;
  for (int i = 0; i < m; ++i)
    if (rnd_sense(ctx, i) == BB_SENSE_E && (rnd_row_class(ctx, i) == 3 || rnd_row_class(ctx, i) == 15) &&
        row_in_block(ctx, i))
      ++C.nset;
  // Step 3: the candidates by relaxation value, then by direction.
  struct Rec {
    int col, key;
    float score;
  };
  std::vector<Rec> rec;
  for (int j = 0; j < n; ++j)
    if (C.dir[j] != 0) rec.push_back({j, C.dir[j], static_cast<float>(C.dir[j] > 0 ? x[j] : 1.0 - x[j])});
  std::stable_sort(rec.begin(), rec.end(), [](const Rec &a, const Rec &b) {
    if (a.score != b.score) return a.score > b.score;
    return a.key > b.key;
  });
  std::vector<int> L;
  for (const Rec &q : rec) L.push_back(q.key > 0 ? q.col + 1 : -(q.col + 1));
  // Step 4: every candidate off, the other columns of their rows on their safe side.
  std::memcpy(C.x, x, sizeof(double) * static_cast<size_t>(n));
  for (const Rec &q : rec) C.x[q.col] = q.key > 0 ? 0.0 : 1.0;
  int *mark = ctx->row_mark;
  for (const Rec &q : rec)
    rnd_for_col(ctx, q.col, [&](int i, double) {
      if (!C.skip_row(i) && rnd_sense(ctx, i) != BB_SENSE_E) ++mark[i];
    });
  for (int j = 0; j < n; ++j) {
    if (C.dir[j] != 0 || !rnd_in_block(ctx, j)) continue;
    bool counted = false;
    rnd_for_col(ctx, j, [&](int i, double) {
      if (i < m && mark[i] > 0) counted = true;
    });
    if (!counted) continue;
    const int cls = rnd_col_class(ctx, j);
    if (cls == 3) {
      const double l = std::max(rnd_lb(ctx, j), -1e8);
      if (C.x[j] > l + C.ft) C.x[j] = l;
    } else if (cls == 4) {
      const double u = std::min(rnd_ub(ctx, j), 1e8);
      if (C.x[j] < u - C.ft) C.x[j] = u;
    }
  }
  for (int i = 0; i < m; ++i) mark[i] = 0;
  prop_row_residuals(ctx, C.x, C.r, nullptr, 0, 0);
  // Step 5: greedy cover.
  for (int e : L) {
    if (C.cov >= C.nset) break;
    const int j = std::abs(e) - 1;
    if (C.refuses(j)) continue;
    C.flip(j);
    C.cov += C.set_rows_of(j);
  }
  // Step 6: exchange sweeps.
  int counted = 0;
  while (C.cov < C.nset) {
    bool changed = false, stop = false;
    const bool improved = sweep(C, L, &changed, &stop);
    if (stop || C.cov >= C.nset) break;
    if (improved) continue;
    if (++counted >= 10 || !changed) break;
  }
  if (C.cov != C.nset) return 0;
  // Step 7: the final phase.
  for (int i = 0; i < m; ++i) {
    const int s = rnd_sense(ctx, i);
    if (!row_in_block(ctx, i)) continue;
    if ((s == BB_SENSE_L && C.r[i] < -C.ft) || (s == BB_SENSE_G && C.r[i] > C.ft)) repair_row(C, i);
  }
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> list;
  bool early = false;
  for (int k = 0; k < ip.nIntCols && !early; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= n || !rnd_in_block(ctx, j)) continue;
    double ipart = 0.0;
    const double f = std::modf(C.x[j], &ipart);
    const double dist = f <= 0.5 ? f : 1.0 - f;
    if (!(dist > ctx->int_tol)) continue;
    const int cls = rnd_col_class(ctx, j);
    double t = C.x[j];
    if (cls == 3) t = std::max(std::floor(C.x[j]), rnd_int_lb(ctx, j));
    else if (cls == 4) t = std::min(std::ceil(C.x[j]), rnd_int_ub(ctx, j));
    else if (cls == 17 || cls == 18) list.push_back(j);
    else early = true;
    if (t != C.x[j]) {
      const double d = C.x[j] - t;
      rnd_for_col(ctx, j, [&](int l, double a) { C.r[l] += a * d; });
      C.x[j] = t;
    }
  }
  if (early) return 0;
  int err = 0;
  double obj = nlp_objective_value(w, C.x, &err);
  if (err) return 0;
  if (rnd_round_class17_20(ctx, static_cast<int>(list.size()), 0, list.data(), C.x, C.r, &obj, C.ft,
                           reinterpret_cast<RoundKeyEntry *>(dwork + n + m), ndwork - n - m, nullptr, nullptr,
                           nullptr) == 0)
    return 0;
  if (mpre_max_row_violation(C.r, &ctx->lpdata, 0) >= C.ft) return 0;
  obj = nlp_objective_value(w, C.x, &err);
  if (err) return 0;
  rnd_push_to_bound(ctx, C.x, C.r, &obj, x);
  (void)rnd_unit_moves(ctx, C.x, C.r, &obj, C.ft);
  // The point offered holds every row (fresh residuals), bound and integrality.
  prop_row_residuals(ctx, C.x, C.r, nullptr, 0, 0);
  if (!(mpre_max_row_violation(C.r, &ctx->lpdata, 0) < rnd_eps(ctx))) return 0;
  for (int j = 0; j < n; ++j) {
    if (C.x[j] < rnd_lb(ctx, j) - C.ft || C.x[j] > rnd_ub(ctx, j) + C.ft) return 0;
    if (rnd_is_int(ctx, j) && std::fabs(C.x[j] - std::floor(C.x[j] + 0.5)) > ctx->int_tol) return 0;
  }
  // Step 8: the offer.
  int res = 0;
  if (rnd_block_mode(ctx)) {
    (void)bnb_store_incumbent(ctx, C.x, 0.0, 4, 1, &res, ctx->time_limit, 1);
    return ctx->solution_count != 0 || ctx->bnb_status == 3 ? 1 : 0;
  }
  obj = nlp_objective_value(w, C.x, &err);
  if (err || !(ctx->incumbent_val > ctx->lpdata.objSign * obj)) return 0;
  (void)bnb_new_solution(ctx, C.x, obj, -1, 1, 0, 0, -1.0, &res, 4);
  return 1;
}

}  // namespace

int rnd_candidate_rounding(BnbContext *ctx, const double *x, int niwork, int ndwork, int *iwork,
                           double *dwork) {
  if (!ctx || !x || !dwork || !ctx->work_model) return 0;
  try {
    const int r = candidate(ctx, x, niwork, ndwork, iwork, dwork);
    if (ctx->row_mark)
      std::memset(ctx->row_mark, 0, sizeof(int) * static_cast<size_t>(rnd_nrows(ctx)));
    return r;
  } catch (const std::bad_alloc &) {
    if (ctx->row_mark)
      std::memset(ctx->row_mark, 0, sizeof(int) * static_cast<size_t>(rnd_nrows(ctx)));
    return 0;
  }
}
