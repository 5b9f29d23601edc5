// Set-row probing: every literal of a set row is set to 0 at once and the consequences
// are propagated.  When that cannot hold, one literal must be 1 and the row becomes an
// equality; set rows that the probed row implies (every literal of the one is a literal
// of the other) are removed on the way, through the row test after the all-zero fixing
// and through a direct comparison with the set rows of the row's shortest column.
// A row is removed only when all its literals, fixed columns included, are literals of
// the row that implies it, and a row becomes an equality only at the root, so every
// permanent change holds for the whole tree and not only for the bounds of the node
// being probed.  Every tentative fixing is undone before the next row.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/set_row_util.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

bool open_float(const BnbContext *ctx, int j) { return ctx->col_lb[j] != ctx->col_ub[j]; }

// 1 when every entry of row `small` is a literal of row `big` with the same orientation.
bool literals_within(const BnbContext *ctx, int small, int big) {
  const BbLpData &lp = ctx->lpdata;
  const int gs = prop_set_row_sign(&lp, small), gb = prop_set_row_sign(&lp, big);
  if (gs == 0 || gb == 0) return false;
  const std::vector<BbEntry> &B = lp.rowMatrix[big];
  for (const BbEntry &e : lp.rowMatrix[small]) {
    if (e.value == 0.0) continue;
    bool found = false;
    for (const BbEntry &f : B)
      if (f.index == e.index) {
        found = (gs * e.value > 0.0) == (gb * f.value > 0.0) && f.value != 0.0;
        break;
      }
    if (!found) return false;
  }
  return true;
}

// Removes row i and points the probeMask entries naming it at row `to`.
int remove_row(BnbContext *ctx, int i, int to) {
  const int rc = prop_drop_row_in_place(ctx, i);
  if (ctx->col_set_row)
    for (const BbEntry &e : ctx->lpdata.rowMatrix[i]) {
      int &v = ctx->col_set_row[e.index];
      if (v == i + 1) v = to + 1;
      else if (v == -(i + 1)) v = -(to + 1);
    }
  return rc;
}

// The row test over `rowsToTest` (all rows when null) with removal of set rows that the
// probe of probedRow left clearly slack.
int probe_rows(BnbContext *ctx, BbLpData *rec, double tol, double ztol, const double *lb,
               const double *ub, int probedRow, int removeDominated, const std::vector<int> *rowsToTest) {
  std::vector<int> status(static_cast<size_t>(rec->nRows), 0);
  const int t = prop_rows_pass(ctx, rec, tol, ztol, removeDominated ? status.data() : nullptr, lb, ub);
  if (t < 0) return t;
  if (!removeDominated || probedRow < 0) return 0;
  int removed = 0;
  auto test = [&](int i) {
    if (i == probedRow || status[i] != 1 || rec->rowSense[i] == BB_SENSE_N) return;
    const int c = rec->rowClass[i];
    const bool slack = (c == ROWCLASS_SETPACK && rec->rowSense[i] == BB_SENSE_L && rec->maxResidual[i] > 0.1) ||
                       (c == ROWCLASS_SETPACK_COMP && rec->rowSense[i] == BB_SENSE_G && rec->minResidual[i] < -0.1);
    if (!slack || !literals_within(ctx, i, probedRow)) return;
    if (remove_row(ctx, i, probedRow) == 0) ++removed;
  };
  if (rowsToTest)
    for (int i : *rowsToTest) test(i);
  else
    for (int i = 0; i < rec->nRows; ++i) test(i);
  return removed;
}

}  // namespace

int prop_probe_all_rows(BnbContext *ctx, BbLpData *record, double tol, double ztol, int *,
                        double *lb, double *ub, int probedRow, int removeDominated) {
  return probe_rows(ctx, record, tol, ztol, lb, ub, probedRow, removeDominated, nullptr);
}

int prop_probe_rows_of_column(BnbContext *ctx, int column, BbLpData *record, double tol,
                              double ztol, int *, double *lb, double *ub, int probedRow,
                              int removeDominated) {
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(record, column, &rows, &coefs);
  return probe_rows(ctx, record, tol, ztol, lb, ub, probedRow, removeDominated, &rows);
}

int prop_set_row_dominance(BnbContext *ctx, int probedRow, int column, const int *signMap,
                           int nOpen, int status) {
  BbLpData &lp = ctx->lpdata;
  const int r = probedRow;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, column, &rows, &coefs);
  int count = 0;
  for (int r2 : rows) {
    if (r2 == r || r2 >= lp.nRows || lp.rowSense[r2] == BB_SENSE_N) continue;
    const int g2 = prop_set_row_sign(&lp, r2);
    if (g2 == 0) continue;
    int m2 = 0, matches = 0;
    for (const BbEntry &e : lp.rowMatrix[r2]) {
      if (e.value == 0.0 || !open_float(ctx, e.index)) continue;
      ++m2;
      const int s = signMap[e.index];
      if ((g2 * e.value > 0.0 && s > 0) || (g2 * e.value < 0.0 && s < 0)) ++matches;
    }
    if (matches == nOpen) {
      if (lp.rowSense[r] != BB_SENSE_E && status >= 0 && !(lp.rowFlags[r] & ROWF_TIGHT) &&
          literals_within(ctx, r, r2)) {
        (void)remove_row(ctx, r, r2);
        return count + 1;
      }
      continue;
    }
    if (m2 == matches && lp.rowSense[r2] != BB_SENSE_E && !(lp.rowFlags[r2] & ROWF_TIGHT) &&
        literals_within(ctx, r2, r)) {
      if (remove_row(ctx, r2, r) == 0) ++count;
    }
  }
  return count;
}

int prop_probe_set_rows(BnbContext *ctx, int *savedLower, int *savedUpper, int repeat,
                        int *setRowMarks, int *error) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int m = lp.nRows, n = lp.nCols, nInt = ip.nIntCols;
  *error = 0;
  if (m == 0 || static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  // Row statuses of the relaxation's basis (slack basic: status >= 0).
  std::vector<int> cstat, rstat;
  const bool linear = !ctx->is_nonlinear;
  if (linear && w) {
    cstat.assign(static_cast<size_t>(w->nVars) + 1, 0);
    // The basis holds a status for every row of the relaxation, cuts of the pool included.
    rstat.assign(static_cast<size_t>(std::max(w->nCons, mdl_lp_row_count(w))) + 1, 0);
    if (KXgetBasis(w, cstat.data(), rstat.data()) != 0) rstat.clear();
  }
  std::vector<ProbePair> cand;
  for (int i = 0; i < m; ++i) {
    const int c = lp.rowClass[i], s = lp.rowSense[i];
    if ((c != ROWCLASS_SETPACK && c != ROWCLASS_SETPACK_COMP) || (s != BB_SENSE_L && s != BB_SENSE_G) ||
        (lp.rowFlags[i] & ROWF_TIGHT) || (repeat && (lp.rowFlags2[i] & 0x200u)))
      continue;
    double v = 0.0;
    if (ctx->node_lp.slacks && i < ctx->node_lp.m) v = ctx->row_rhs[i] - ctx->node_lp.slacks[i];
    const double f = std::fabs(v - std::trunc(v));
    const double d = f <= 0.5 ? f : 1.0 - f;
    if (d > 0.001) {
      cand.push_back(ProbePair{i, static_cast<float>(d)});
    } else if (!repeat) {
      const bool basic = linear && i < static_cast<int>(rstat.size()) && rstat[i] >= 0;
      if (std::fabs(v) > 0.5 || basic) cand.push_back(ProbePair{i, 0.0f});
    }
  }
  if (cand.empty()) return 0;
  std::stable_sort(cand.begin(), cand.end(), [](const ProbePair &a, const ProbePair &b) { return a.value > b.value; });
  int nF = 0;
  for (const ProbePair &p : cand)
    if (p.value != 0.0f) ++nF;
  int L = std::min(std::max(m / 10, 50), 1000);
  L = std::min(L, nF);
  std::vector<int> signMap(static_cast<size_t>(n), 0);
  const int queueLen = ctx->iwork_size - m - 2 * nInt;
  int *queue = ctx->iwork + 2 * nInt + m;
  const bool queueRoom = ctx->iwork && nInt <= queueLen;
  const double timeLimit = ctx->has_time_limit ? ctx->time_limit : -1.0;
  int count = 0, p0 = 0, c0 = 0;
  bool active = true;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int q = 0; q < static_cast<int>(cand.size()); ++q) {
    const int r = cand[q].col;
    const int g = prop_set_row_sign(&lp, r);
    if (g == 0 || lp.rowSense[r] == BB_SENSE_N) continue;
    const bool full = q < L && q < nF && active;
    if (q % 50 == 0 && (full || q % 250 == 0)) {
      const int a = env_callback_dispatch(w, ctx->start_stamp, timeLimit, KX_LOC_MIP, 0);
      if (a < 0) *error = KXERR_USER_INTERRUPT;
      else if (a > 0) *error = KXERR_TIME_LIMIT_REACHED;
      if (*error) return 0;
    }
    if (q > p0 + 100 && !(ctx->prelevel_tree & 0x400u) && full) {
      if (count == c0) active = false;
      c0 = count;
      p0 = q;
    }
    // The open columns, their sign map and the shortest of them.
    int open = 0, shortest = -1, shortLen = m + 1;
    long long S = 0;
    const std::vector<BbEntry> &row = lp.rowMatrix[r];
    for (size_t t = 0; t < row.size(); ++t) {
      const int j = row[t].index;
      const int k = ip.colToInt[j];
      if (row[t].value == 0.0 || !open_float(ctx, j) || k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
      ++open;
      signMap[j] = g * row[t].value > 0.0 ? static_cast<int>(t) + 1 : -(static_cast<int>(t) + 1);
      prop_col_terms(&lp, j, &rows, &coefs);
      const int len = static_cast<int>(rows.size());
      S += len;
      if (len < shortLen) {
        shortLen = len;
        shortest = j;
      }
    }
    auto clearMap = [&]() {
      for (const BbEntry &e : row) signMap[e.index] = 0;
    };
    if (!full) {
      if (shortest >= 0 && shortLen <= 50 && prop_set_row_dominance(ctx, r, shortest, signMap.data(), open, 0) > 0)
        count += 1;
      clearMap();
      continue;
    }
    lp.rowFlags2[r] |= 0x200u;
    if (setRowMarks) setRowMarks[r] = 1;
    // Every literal of the row at 0.
    for (const BbEntry &e : row) {
      const int j = e.index;
      if (signMap[j] == 0) continue;
      const int k = ip.colToInt[j];
      if (g * e.value >= 0.0) {
        prop_int_ub_changed(&lp, j, ip.intUpper[k], ip.intLower[k]);
        ip.intUpper[k] = ip.intLower[k];
      } else {
        prop_int_lb_changed(&lp, j, ip.intLower[k], ip.intUpper[k]);
        ip.intLower[k] = ip.intUpper[k];
      }
    }
    int res = 0;
    if (static_cast<long long>(m) < 4 * S) {
      res = prop_probe_all_rows(ctx, &lp, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub, r, 1);
    } else {
      for (const BbEntry &e : row) {
        if (signMap[e.index] == 0) continue;
        const int t = prop_probe_rows_of_column(ctx, e.index, &lp, ctx->feas_tol, ctx->zero_tol, nullptr,
                                                ctx->col_lb, ctx->col_ub, r, 1);
        if (t < 0) {
          res = t;
          break;
        }
        res += t;
      }
    }
    if (res > 0) {
      count += 1;
      L += 1;
    }
    bool contradiction = false;
    if (queueRoom && (ctx->prelevel_tree & 0x80u)) {
      for (const BbEntry &e : row) {
        if (!open_float(ctx, e.index)) continue;
        if (prop_implied_fixings(ctx, e.index, queue) < 0) {
          contradiction = true;
          break;
        }
      }
    }
    if (contradiction) {
      if (setRowMarks) setRowMarks[r] = 0;
      res = -1;
    } else if (res >= 0 && shortest >= 0 && shortLen <= 50 &&
               prop_set_row_dominance(ctx, r, shortest, signMap.data(), open, res) > 0) {
      count += 1;
    }
    clearMap();
    bool makeEquality = res < 0;
    if (!makeEquality && lp.rowSense[r] > BB_SENSE_N && queueRoom) {
      int nImplied = 0;
      int pr = prop_propagate_bounds(ctx, &nImplied, queue, queueLen, -1, savedLower, savedUpper,
                                     ctx->col_lb, ctx->col_ub);
      if (pr > 0 && prop_probe_all_rows(ctx, &lp, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb,
                                        ctx->col_ub, -1, 0) < 0)
        pr = -1;
      makeEquality = pr < 0;
    }
    // Below the root the deduction holds for the node's subtree only; the row's type is
    // global, so there it is left as it is.
    const bool atRoot = !ctx->tree_started || ctx->cur_node == ctx->root_node;
    if (makeEquality && !atRoot && setRowMarks) setRowMarks[r] = 0;
    if (makeEquality && atRoot && lp.rowSense[r] != BB_SENSE_N) {
      if (setRowMarks) setRowMarks[r] = 0;
      lp.rowFlags[r] |= ROWF_TIGHT;
      const char t = 'E';
      if (KXmodifyConstraintType(w, 1, &r, &t) != 0 && *error == 0) *error = KXERR_INTERNAL_ERROR;
      count += 1;
    }
    const int rc = prop_apply_int_bounds(ctx, savedLower, savedUpper, queue, ctx->fwork, 0);
    if ((rc || *error) && *error == 0) *error = rc;
    if (*error) return 0;
  }
  return count;
}
