// Set-row fixing heuristic: in each set row the integer column that the node point
// pushes hardest in the row's direction is fixed (with its implications) while the
// summed rounding loss stays small, and a sub-MIP solves the rest.  An improved
// incumbent rebuilds the fixing around it; a settled neighbourhood is cut off with a
// "HEU" row (or, for one fixing, a bound) and the node relaxation is re-solved.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/dive_submip.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/setrow.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"
#include "mip/mip_pending.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

struct RowRecord {
  int row;
  float value;
};

// The column's coefficient in row r.
double coef_in_row(const BbLpData &lp, int r, int j) {
  for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)])
    if (e.index == j) return e.value;
  return 0.0;
}

bool improved_by(double z0, double z, double rel) { return z < z0 - rel * (std::fabs(z0) + 1.0); }

// Node propagation during the re-evaluation after a "HEU" row: false when the node
// became infeasible (*nodeFlag 1) or a refused change stopped the run (*status).  A
// tightening sets *again.
bool reevaluate_propagate(BnbContext *ctx, int *status, int *nodeFlag, bool *again = nullptr) {
  int e = 0;
  const int p = heu_root_propagate(ctx, &e);
  if (e) {
    *status = e;
    return false;
  }
  if (p < 0) {
    *nodeFlag = 1;
    return false;
  }
  if (p > 0 && again) *again = true;
  return true;
}

}  // namespace

void heu_setrow_choose(BnbContext *ctx, const double *x, int *nf, const int *L0, const int *U0, int implCount,
                       double *lastValue, int *listLength, HeuFixEntry *list, double p, double q, int maxLength) {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows, nInt = ip.nIntCols;
  *listLength = 0;
  const CutRowGroups &g = ctx->cut_groups;
  if (!g.rowGroups || lp.rowMatrix.empty()) return;
  const int *setRows = g.rowGroups + g.grpAllIntRows;
  const int e = g.grpClass15EqRows, s2 = g.grpClass15IneqRows;
  const bool allRows = m == e + s2;
  int count = e + s2;
  if (!allRows && 10 * (e + s2) < 9 * m && 10 * implCount < 9 * nInt) count = e;
  std::vector<RowRecord> rec;
  std::vector<int> chosen(static_cast<size_t>(m), -1);
  auto directed = [&](int r, const BbEntry &en) {
    const int sign = lp.rowClass[static_cast<size_t>(r)] == 15 ? -1 : 1;
    return en.value * sign >= 0 ? x[en.index] : 1.0 - x[en.index];
  };
  double best = 0.0;
  for (int t = 0; t < count; ++t) {
    const int r = setRows[t];
    if (r < 0 || r >= m) continue;
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(r)];
    if (row.size() <= 2 || lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_N) continue;
    int col = -1;
    double v = 0.0;
    for (const BbEntry &en : row) {
      if (ip.colToInt[en.index] < 0) continue;
      const double d = directed(r, en);
      if (d > 0 && d > v) {
        v = d;
        col = en.index;
      }
    }
    if (col < 0) continue;
    const int k = ip.colToInt[col];
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    rec.push_back(RowRecord{r, static_cast<float>(v)});
    chosen[static_cast<size_t>(r)] = col;
    best = std::max(best, v);
  }
  if (rec.empty() || best < 1.0 - q) return;
  std::qsort(rec.data(), rec.size(), sizeof(RowRecord), prop_cmp_f32_desc);
  int fc = *nf;
  double loss = 0.0;
  std::vector<int> queue(static_cast<size_t>(nInt) + 1);
  for (const RowRecord &rr : rec) {
    const int r = rr.row, j = chosen[static_cast<size_t>(r)];
    const int sign = lp.rowClass[static_cast<size_t>(r)] == 15 ? -1 : 1;
    const double a = coef_in_row(lp, r, j);
    const double v = a * sign >= 0 ? x[j] : 1.0 - x[j];
    if (*listLength >= maxLength || (fc > nInt / 4 && v < p) || (allRows && fc > nInt / 10 && v < p) ||
        v < 1.0 - q || loss + (1.0 - v) > 1.05 - q)
      break;
    *lastValue = v;
    const int k = ip.colToInt[j];
    if (ip.intLower[k] != ip.intUpper[k]) {
      ++fc;
      loss += 1.0 - v;
      const bool up = a * sign > 0;
      list[(*listLength)++] = up ? HeuFixEntry::atUpper(j) : HeuFixEntry::atLower(j);
      if (up) heu_set_int_lower(ctx, k, ip.intUpper[k]);
      else heu_set_int_upper(ctx, k, ip.intLower[k]);
      const int imp = heu_fix_binary_implied(ctx, j, nullptr, nullptr, queue.data(), x, 0);
      if (imp < 0) {
        heu_repair_conflict(ctx, j, L0, U0);
        break;
      }
      fc += imp;
    } else {
      // The chosen column was fixed meanwhile: the row's other free columns go where
      // their directed value is 0.
      for (const BbEntry &en : lp.rowMatrix[static_cast<size_t>(r)]) {
        const int q2 = ip.colToInt[en.index];
        if (q2 < 0 || ip.intLower[q2] == ip.intUpper[q2]) continue;
        if (en.value * sign >= 0) heu_set_int_upper(ctx, q2, ip.intLower[q2]);
        else heu_set_int_lower(ctx, q2, ip.intUpper[q2]);
        ++fc;
        const int imp = heu_fix_binary_implied(ctx, en.index, nullptr, nullptr, queue.data(), x, 0);
        if (imp > 0) fc += imp;
      }
    }
  }
  *nf = fc;
}

int heu_setrow_fixing(BnbContext *ctx, int *marks, int *list2, int *mainBuffer, int list2Length, int mainLength,
                      int *cutsAdded, int cutLimit, int run, int, int *status, int *nodeFlag, double, int) {
  BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ip.nIntCols;
  KXmodel w = ctx->work_model;
  int pool = 0;
  pool_get_count(w, &pool, nullptr);
  (void)list2;
  (void)mainBuffer;
  if (static_cast<long long>(mainLength) <= 4LL * nInt + pool + n + m || list2Length < 2 * nInt || run == 0 ||
      !ctx->node_lp.x)
    return 0;
  const double tol = std::max(1e-5, ctx->feas_tol);
  const double inc0 = ctx->incumbent_obj;
  for (int j = 0; j < n; ++j) marks[j] = 0;
  int c = 0;
  for (int k = 0; k < nInt; ++k)
    if (heu_implication_count(ctx, ip.intCols[k]) != 0) ++c;
  *nodeFlag = 0;
  const std::vector<int> L0v(ip.intLower, ip.intLower + nInt), U0v(ip.intUpper, ip.intUpper + nInt);
  std::vector<int> L0 = L0v, U0 = U0v;
  HeuBasis basis;
  basis.save(ctx);
  bool reloadBasis = true;
  const double *x = ctx->node_lp.x;
  auto leave = [&]() {
    if (reloadBasis) basis.load(ctx);
    if (*nodeFlag == 0 && ctx->incumbent_obj != inc0 && *status == 0 && ctx->bnb_status == 3 &&
        w->pMipSolution && w->pMipSolution->padX) {
      std::vector<double> inc(w->pMipSolution->padX, w->pMipSolution->padX + n);
      (void)rnd_fix_and_round(ctx, inc.data());
    }
    return 0;
  };
  std::vector<HeuFixEntry> list(static_cast<size_t>(nInt) + 1), settled;
  int F = 0, k = 0;
  double last = 0.0;
  heu_setrow_choose(ctx, x, &F, L0.data(), U0.data(), c, &last, &k, list.data(), 0.9, 0.5, nInt);
  list.resize(static_cast<size_t>(k));
  if (k == 0 || (4 * F < nInt && k < nInt)) {
    if (F != 0) heu_pull_saved(ctx, L0.data(), U0.data());
    return leave();
  }
  double z0 = 0.0;
  HeuSubmipFlags flags;
  heu_setrow_submip(ctx, L0.data(), U0.data(), &z0, &flags, status, x, F, 0, 0, 0);
  if (flags.finish) settled = list;
  if (*status == 0 && ctx->bnb_status == 3 && improved_by(z0, ctx->incumbent_val, 1e-6)) {
    // Refinement around the new incumbent.
    heu_pull_saved(ctx, L0.data(), U0.data());
    for (size_t p = 0; p < list.size(); ++p) marks[list[p].column()] = static_cast<int>(p) + 1;
    const double *xi = w->pMipSolution->padX;
    const size_t cap = static_cast<size_t>(ctx->lpdata.nNonzeros) + nInt + 1;
    std::vector<long long> records(cap);
    std::vector<HeuFixEntry> list2v(static_cast<size_t>(nInt) + 1);
    int c2 = 0, len2 = 0;
    (void)heu_fix_by_incumbent(ctx, x, records.data(), static_cast<int>(cap), &c2, L0.data(), U0.data(), xi, &len2,
                               list2v.data(), marks, F);
    for (int j = 0; j < n; ++j) marks[j] = 0;
    list2v.resize(static_cast<size_t>(len2));
    if (c2 > 10) {
      double z1 = 0.0;
      HeuSubmipFlags f2;
      heu_setrow_submip(ctx, L0.data(), U0.data(), &z1, &f2, status, x, c2, 0, 0, 0);
      if (f2.finish) {
        list = list2v;
        if (*status == 0 && improved_by(z1, ctx->incumbent_val, 1e-6)) {
          // Agreement list: the fixings the node point holds, current list first.
          std::vector<HeuFixEntry> agree;
          auto holds = [&](const HeuFixEntry &f) {
            const double v = x[f.column()];
            return f.upperSide() ? v > 1.0 - tol : v <= tol;
          };
          for (const HeuFixEntry &f : list)
            if (holds(f) && marks[f.column()] == 0) {
              marks[f.column()] = 1;
              agree.push_back(f);
            }
          size_t takenSettled = 0;
          for (const HeuFixEntry &f : settled)
            if (holds(f) && marks[f.column()] == 0) {
              marks[f.column()] = 1;
              agree.push_back(f);
              ++takenSettled;
            }
          for (const HeuFixEntry &f : agree) marks[f.column()] = 0;
          if (takenSettled < settled.size() && *status == 0) {
            heu_pull_saved(ctx, L0.data(), U0.data());
            heu_fix_entries(ctx, static_cast<int>(agree.size()), agree.data());
            double z2 = 0.0;
            HeuSubmipFlags f3;
            heu_setrow_submip(ctx, L0.data(), U0.data(), &z2, &f3, status, x, 0, 0, 0, 0);
            if (f3.finish) settled = agree;
          }
        }
      }
    }
  }
  if (bnb_gap_satisfied(ctx)) {
    *nodeFlag = 2;
    heu_pull_saved(ctx, L0.data(), U0.data());
    return leave();
  }
  heu_pull_saved(ctx, L0.data(), U0.data());
  if (*status != 0 || settled.empty()) return leave();
  // Every fixing must be a move to a bound of a saved binary for the row below to be
  // valid; general integers get no row.
  for (const HeuFixEntry &f : settled) {
    const int q = ip.colToInt[f.column()];
    if (q < 0 || L0[q] != 0 || U0[q] != 1) return leave();
  }
  if (settled.size() == 1) {
    // One fixing: its opposite bound instead of a row.
    const int j = settled[0].column(), q = ip.colToInt[j];
    if (settled[0].upperSide()) {
      heu_set_int_upper(ctx, q, 0);
      const double v = 0.0;
      (void)node_modify_upper_bounds(ctx, 1, &j, &v);
    } else {
      heu_set_int_lower(ctx, q, 1);
      const double v = 1.0;
      (void)node_modify_lower_bounds(ctx, 1, &j, &v);
    }
    return leave();
  }
  std::vector<int> idx;
  std::vector<double> val;
  int lowers = 0;
  double act = 0.0;
  for (const HeuFixEntry &f : settled) {
    idx.push_back(f.column());
    val.push_back(f.upperSide() ? 1.0 : -1.0);
    act += val.back() * x[f.column()];
    if (!f.upperSide()) ++lowers;
  }
  const double rhs = static_cast<double>(settled.size()) - 1.0 - lowers;
  if (act - rhs <= 0.1) return leave();
  const int rowIndex = mdl_lp_row_count(w);
  if (cut_add_cut(ctx, cutLimit, 1, 1e-10, rhs, static_cast<int>(idx.size()), idx.data(), val.data(), cutsAdded, 0,
                  nullptr, 0, "HEU") != 1)
    return leave();
  const int grow = prop_work_grow(ctx);
  if (grow) *status = grow;
  basis.mark_basic(rowIndex);
  basis.load(ctx);
  reloadBasis = false;
  // Re-evaluate the node with the new row in passes.  At the root the node is
  // propagated once first, and each pass scores the candidates, propagates and probes;
  // a tightening asks for another pass (from the third on the pass only records the
  // bound).  A tree node gets one pass.  Each completed pass records the relaxation as
  // the node bound.
  bool improvedFlag = improved_by(z0, ctx->incumbent_val, 1e-5);
  const bool atRoot = ctx->cut_node_depth == 0;
  if (atRoot && !reevaluate_propagate(ctx, status, nodeFlag)) return leave();
  for (int pass = 0; *status == 0;) {
    int st = 0, viol = 0;
    bnb_solve_relaxation(ctx, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 0, &viol, 0,
                         mip_best_bound(ctx), 0, 4);
    bool again = false;
    while (st == 1 || st == 2) {
      // With the reduced costs: the scoring keeps them as the root's, with this
      // relaxation's objective, for the bound tests of the search.
      (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
      const int round = pass++;
      if (atRoot && round < 2) {
        bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 0);
        const int before = *status;
        if (!reevaluate_propagate(ctx, status, nodeFlag, &again)) return leave();
        if (*status != before) return leave();
        int result = 0, err = 0, lpSt = -1;
        const int v = prop_probe_binaries(ctx, 1, 0, 1, improvedFlag ? 1 : 0, &result, &err, &lpSt);
        if (err) {
          *status = err;
          return leave();
        }
        if (result < 0) {
          *nodeFlag = 1;
          return leave();
        }
        if (v > 0) again = true;
        if (lpSt >= 0) {
          // Probing solved the relaxation again: go on with its status.
          improvedFlag = false;
          st = lpSt;
          continue;
        }
      }
      const int e = mip_set_best_bound(ctx, ctx->node_lp.objective * ctx->lpdata.objSign, ctx->node_lp.x, 0,
                                       ctx->time_limit, ctx->is_submip ? 0 : 1, 0, 11);
      if (e) *status = e;
      break;
    }
    if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) {
      *status = st;
    } else if (st == 3 || st == 10) {
      *nodeFlag = 1;
    }
    if (!(st == 1 || st == 2) || !again) break;
  }
  return leave();
}
