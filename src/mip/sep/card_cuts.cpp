// Cardinality cuts found by relaxation probing.  A pass picks a set S of binaries that
// are free at the node from the relaxation point, adds the opposite row
// sum c_j x_j <= r as a probe and solves the relaxation: when the probe makes it
// infeasible or cuts it off, no improving point satisfies the probe, so
// sum c_j x_j >= r + 1 holds.  Further probe solves drop members and take in new ones
// while the proof still holds; the probe row carries an entry for every integer column
// so that single coefficients and the right-hand side change in place.
#include "mip/sep/card_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "simplex/simplex.h"
#include "mip/node_lp_solution.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

struct Candidate {
  int col;
  double value;
};

// Trial outcomes besides a found cut.
enum { kFound = 0, kFailed = -1, kFilterStopped = -2, kError = -3, kNoMember = -4 };

struct Card {
  BnbContext *ctx;
  KXmodel w;
  double tol;
  std::vector<int> cstat, rstat;  // saved basis; rstat has room for the probe row
  int savedRows = 0;
  std::vector<int> use;           // per column: cuts of this call holding it
  std::vector<double> coef;       // per integer list position
  std::vector<Candidate> cand;
  std::vector<int> bucket;
  int probe = -1;                 // pool index of the probe row
  std::vector<int> marker;        // per column, -1: scratch of the probe rewrite
  // A solve since node_lp was last read: the working model then holds a probe's
  // relaxation (or one with a cut taken back), not the node's.
  bool stale = false;
};

double elapsed(const BnbContext *ctx) { return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp)); }

double full_limit(const BnbContext *ctx) { return ctx->has_time_limit ? ctx->time_limit : -1.0; }

// Probe solves get a short deadline that shrinks with the time left.
double probe_limit(const BnbContext *ctx) {
  const double e = elapsed(ctx);
  const double rest = ctx->has_time_limit ? ctx->time_limit - e : 36000.0;
  const double root = tim_to_seconds(ctx->root_lp_time);
  return e + std::min(std::min(10.0 * root + 1.0, 100.0), rest / 100.0 + 1.0);
}

int solve(Card &C, double limit) {
  int st = 0, violated = 0;
  bnb_solve_relaxation(C.ctx, &st, limit, -1, 4, C.ctx->fwork, 1, &violated, 1, mip_best_bound(C.ctx), 1, 0);
  C.stale = true;
  return st;
}

// A call that ends without a fresh node solution solves the node's own relaxation
// again: the probes' statuses, objectives and points bound only the probed subsets,
// and a caller that read them as the node's would close the node too early.
int restore_node_solution(Card &C) {
  if (!C.stale) return 0;
  const int st = solve(C, full_limit(C.ctx));
  if (st == KXERR_NOT_ENOUGH_MEMORY || st == KXERR_TIME_LIMIT_REACHED || st == KXERR_USER_INTERRUPT) return st;
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) return 0;
  C.stale = false;
  return cut_fetch_lp_solution(&C.ctx->node_lp, C.ctx, 0, C.ctx->iwork);
}

bool proved(int st) { return st == RELAX_INFEASIBLE || st == RELAX_CUTOFF; }
bool fatal(int st) { return st == KXERR_USER_INTERRUPT || st == KXERR_NOT_ENOUGH_MEMORY; }

int save_basis(Card &C) {
  const int R = mdl_lp_row_count(C.w);
  C.cstat.assign(static_cast<size_t>(C.w->nVars) + 1, 0);
  C.rstat.assign(static_cast<size_t>(R) + 2, 0);
  C.savedRows = R;
  return KXgetBasis(C.w, C.cstat.data(), C.rstat.data());
}

int reload_basis(Card &C) {
  const int rc = KXloadBasis(C.w, C.cstat.data(), C.rstat.data());
  C.ctx->lp_solution_valid = 1;
  return rc;
}

// The sum of c_j x_j over the integer list positions.
double activity(const Card &C, const double *x) {
  const BbIpData &ip = C.ctx->ipdata;
  double s = 0.0;
  for (int k = 0; k < ip.nIntCols; ++k)
    if (C.coef[k] != 0.0) s += C.coef[k] * x[ip.intCols[k]];
  return s;
}

bool free_binary(const BbIpData &ip, int k) { return ip.intLower[k] == 0 && ip.intUpper[k] == 1; }

int col_class(const BnbContext *ctx, int j) {
  const auto &cc = ctx->lpdata.colClass;
  return j < static_cast<int>(cc.size()) ? cc[static_cast<size_t>(j)] : 0;
}

// The library's own generator: the C library's rand state is the host's.
double draw() { return static_cast<double>(spx_rand() % 32768) / 32768.0; }

// Steps 3.1 and 3.2: members for trial t over the window w; returns their count.
int select_members(Card &C, int t, int w) {
  BnbContext *ctx = C.ctx;
  const BbIpData &ip = ctx->ipdata;
  std::fill(C.coef.begin(), C.coef.end(), 0.0);
  const int nc = static_cast<int>(C.cand.size());
  const int last = std::min(C.bucket[static_cast<size_t>(w)], nc - 1);
  const double tol = C.tol, share = (t + 1) * 0.5;
  int taken = 0;
  for (int p = 0; p <= last; ++p) {
    const Candidate &c = C.cand[static_cast<size_t>(p)];
    const int cls = col_class(ctx, c.col);
    const double a = std::fabs(c.value), u = draw();
    if (a <= tol && !(u <= share || cls == 4)) continue;
    if (C.use[static_cast<size_t>(c.col)] >= 3) continue;
    if ((a <= 1.0 - tol && cls != 3) || (a > 1.0 - tol && cls == 4)) {
      C.coef[static_cast<size_t>(ip.colToInt[c.col])] = 1.0;
      ++taken;
    }
  }
  if (taken > 0) return taken;
  for (int p = nc - 1; p >= nc - 1 - last && p >= 0; --p) {
    const Candidate &c = C.cand[static_cast<size_t>(p)];
    const int cls = col_class(ctx, c.col);
    const double a = std::fabs(c.value), u = draw();
    if (a <= 1.0 - tol && !(u <= share || cls == 3)) continue;
    if (C.use[static_cast<size_t>(c.col)] >= 3) continue;
    if ((a >= tol && cls != 4) || (a < tol && cls == 3)) {
      C.coef[static_cast<size_t>(ip.colToInt[c.col])] = -1.0;
      ++taken;
    }
  }
  return taken;
}

// Writes value as column j's coefficient of the probe.  The probe is the pool's newest
// row, and a zero set there through pool_set_cut_coef takes every zero entry out of the
// row; the filter then could neither put a member back nor try a non-member.  A zero
// is therefore written by rewriting the probe from coef (which holds it already), which
// keeps every entry in place.
int set_probe_coef(Card &C, int j, double value) {
  if (value != 0.0) return pool_set_cut_coef(C.w, C.probe, j, value);
  const BbIpData &ip = C.ctx->ipdata;
  char sense = 0;
  double rhs = 0.0;
  pool_get_senses(C.w, 1, &C.probe, &sense);
  pool_get_rhs(C.w, 1, &C.probe, &rhs);
  return pool_rewrite_cut(C.w, C.probe, sense, rhs, ip.nIntCols, ip.intCols, C.coef.data(), C.marker.data());
}

// Step 3.7: drops members and takes in new ones while the probe stays infeasible.
// kFound (0) when it ran through, kError, kFilterStopped.
int filter(Card &C, double &r, const double *x) {
  BnbContext *ctx = C.ctx;
  const BbIpData &ip = ctx->ipdata;
  const double tol = C.tol;
  double viol = r - activity(C, x);
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (!free_binary(ip, k)) continue;
    if (reload_basis(C) != 0) return kError;
    const int j = ip.intCols[k];
    const double s = C.coef[static_cast<size_t>(k)];
    if (s != 0.0) {
      const double oldR = r, oldViol = viol;
      C.coef[static_cast<size_t>(k)] = 0.0;
      if (s < 0.0) r -= 1.0;
      viol = r - activity(C, x);
      if (viol > -tol) {
        C.coef[static_cast<size_t>(k)] = s;
        r = oldR;
        viol = oldViol;
        continue;
      }
      if (s < 0.0 && pool_set_rhs(C.w, 1, &C.probe, &r) != 0) return kError;
      if (set_probe_coef(C, j, 0.0) != 0) return kError;
      const int st = solve(C, probe_limit(ctx));
      if (proved(st)) continue;
      if (st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL || st == RELAX_UNBOUNDED) {
        if (set_probe_coef(C, j, s) != 0) return kError;
        const double back = r + 1.0;
        if (s < 0.0 && pool_set_rhs(C.w, 1, &C.probe, &back) != 0) return kError;
        C.coef[static_cast<size_t>(k)] = s;
        r = oldR;
        viol = oldViol;
        continue;
      }
      return fatal(st) ? kError : kFilterStopped;
    }
    if (col_class(ctx, j) == 4 || !(viol + x[j] < -0.01)) continue;
    const double oldViol = viol;
    C.coef[static_cast<size_t>(k)] = -1.0;
    viol += x[j];
    if (set_probe_coef(C, j, -1.0) != 0) return kError;
    const int st = solve(C, probe_limit(ctx));
    if (proved(st)) continue;
    C.coef[static_cast<size_t>(k)] = 0.0;
    viol = oldViol;
    if (st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL || st == RELAX_UNBOUNDED) {
      if (set_probe_coef(C, j, 0.0) != 0) return kError;
      continue;
    }
    break;  // the column stays outside; the filter ends without a code
  }
  return kFound;
}

// Steps 3.4 to 3.9 of one trial with the members in coef: kFound with r the cut's
// right-hand side, or a trial outcome.
int trial(Card &C, double &r, const double *x) {
  BnbContext *ctx = C.ctx;
  const BbIpData &ip = ctx->ipdata;
  if (reload_basis(C) != 0) return kError;
  const double viol = r - activity(C, x);
  if (viol > -C.tol) return kFailed;
  // The probe: an entry for every integer column, zeros kept.
  int added = 0;
  const int rowsBefore = mdl_lp_row_count(C.w);
  const int rc = cut_add_cut(ctx, 1, 1, ctx->zero_tol, r, ip.nIntCols, ip.intCols, C.coef.data(), &added, 1,
                             nullptr, 0, "CARD");
  if (rc != CUT_ADD_ADDED) return kError;
  int count = 0;
  pool_get_count(C.w, &count, nullptr);
  C.probe = count - 1;
  // The probe row starts basic.
  const int probeRow = mdl_lp_row_count(C.w) == rowsBefore + 1 ? rowsBefore : -1;
  if (probeRow >= C.savedRows && probeRow < static_cast<int>(C.rstat.size()))
    C.rstat[static_cast<size_t>(probeRow)] = probeRow;
  int outcome = kFailed;
  int st = solve(C, probe_limit(ctx));
  bool go = proved(st);
  if (!go && st == RELAX_BASIC_OPTIMAL) {
    const double lower = r - 1.0;
    if (reload_basis(C) != 0 || pool_set_rhs(C.w, 1, &C.probe, &lower) != 0) {
      outcome = kError;
    } else {
      st = solve(C, probe_limit(ctx));
      if (proved(st)) {
        r = lower;
        go = true;
      } else if (fatal(st)) {
        outcome = kError;
      }
    }
  } else if (!go && fatal(st)) {
    outcome = kError;
  }
  if (go) outcome = filter(C, r, x);
  const int probe = C.probe;
  C.probe = -1;
  if (pool_delete_cuts(C.w, 1, &probe) != 0) outcome = kError;
  if (probeRow >= C.savedRows && probeRow < static_cast<int>(C.rstat.size()))
    C.rstat[static_cast<size_t>(probeRow)] = 0;
  if (reload_basis(C) != 0 && outcome == kFound) outcome = kError;
  if (outcome != kFound) return outcome;
  int members = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (std::fabs(C.coef[static_cast<size_t>(k)]) > ctx->zero_tol) ++members;
    else C.coef[static_cast<size_t>(k)] = 0.0;
  }
  if (members == 0) return kNoMember;
  r += 1.0;
  return r - activity(C, x) >= 1e-5 ? kFound : kFailed;
}

// One pass (steps 2 to 6).  0 a cut was added, else the call's result.
int pass(Card &C, int nBuckets, int nMaxCuts, int *counter) {
  BnbContext *ctx = C.ctx;
  const BbIpData &ip = ctx->ipdata;
  const double *x = ctx->node_lp.x;
  C.cand.clear();
  for (int k = 0; k < ip.nIntCols; ++k)
    if (free_binary(ip, k)) C.cand.push_back({ip.intCols[k], x[ip.intCols[k]]});
  std::stable_sort(C.cand.begin(), C.cand.end(),
                   [](const Candidate &a, const Candidate &b) { return card_cmp_value_asc(&a, &b) < 0; });
  const int nc = static_cast<int>(C.cand.size());
  int z = 0;
  while (z < nc && C.cand[static_cast<size_t>(z)].value == 0.0) ++z;
  const int step = nc > 0 ? (nc - 1) / nBuckets : 0;
  for (int k = 0; k <= nBuckets; ++k) C.bucket[static_cast<size_t>(k)] = k * step;
  // The window starts near the end of the zero-valued candidates; when they reach
  // past the last bucket it is the whole list.
  int w = nBuckets;
  for (int k = 0; k <= nBuckets; ++k)
    if (C.bucket[static_cast<size_t>(k)] >= z) {
      w = k == 0 ? 1 : k;
      break;
    }
  w = std::min(w, nBuckets);
  if (const int rc = save_basis(C)) return rc;
  double r = 0.0;
  bool found = false;
  for (int t = 0; t <= nBuckets && nc > 0; ++t) {
    const int members = select_members(C, t, w);
    double sum = 0.0;
    for (int k = 0; k < ip.nIntCols; ++k)
      if (C.coef[static_cast<size_t>(k)] != 0.0) sum += C.coef[static_cast<size_t>(k)] * x[ip.intCols[k]];
    r = std::trunc(sum);
    const int outcome = members < 2 ? kFailed : trial(C, r, x);
    if (outcome == kFound) {
      found = true;
      break;
    }
    if (outcome == kError) return -1;
    if (outcome == kNoMember) break;
    w = std::min(w + 2, nBuckets);
  }
  if (const int rc = reload_basis(C)) {
    std::fputs("\n hej hej hej 12222.333 \n", stdout);
    return rc;
  }
  if (!found) return -1;
  // 5. The cut sum c_j x_j >= r over the members.
  std::vector<int> cols;
  std::vector<double> vals;
  for (int k = 0; k < ip.nIntCols; ++k)
    if (C.coef[static_cast<size_t>(k)] != 0.0) {
      cols.push_back(ip.intCols[k]);
      vals.push_back(C.coef[static_cast<size_t>(k)]);
    }
  const int rc = cut_add_cut(ctx, nMaxCuts, -1, ctx->zero_tol, r, static_cast<int>(cols.size()), cols.data(),
                             vals.data(), counter, 1, nullptr, 0, "CARD");
  if (rc != CUT_ADD_ADDED) return KXERR_NOT_ENOUGH_MEMORY;
  for (int j : cols) C.use[static_cast<size_t>(j)] += 1;
  // 6. The relaxation with the new cut.
  const int st = solve(C, full_limit(ctx));
  const int code = st == KXERR_NOT_ENOUGH_MEMORY || st == KXERR_TIME_LIMIT_REACHED || st == KXERR_USER_INTERRUPT
                       ? st
                       : 0;
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) {
    int count = 0;
    pool_get_count(C.w, &count, nullptr);
    const int newest = count - 1;
    if (newest >= 0) (void)pool_delete_cuts(C.w, 1, &newest);
    (void)reload_basis(C);
    *counter -= 1;
    return code ? code : -1;
  }
  if (const int f = cut_fetch_lp_solution(&ctx->node_lp, ctx, 0, ctx->iwork)) return f;
  C.stale = false;
  return save_basis(C);
}

}  // namespace

int card_cmp_value_asc(const void *a, const void *b) {
  const double va = static_cast<const Candidate *>(a)->value, vb = static_cast<const Candidate *>(b)->value;
  return va > vb ? 1 : va < vb ? -1 : 0;
}

int sep_card_cuts(BnbContext *ctx, int nBuckets, int nMaxCuts, int *counter, double) {
  *counter = 0;
  if (!ctx || !ctx->work_model || nBuckets < 1) return -1;
  KXmodel w = ctx->work_model;
  int status = 0;
  (void)KXgetInfo(w, KX_IINFO_MODEL_STATUS, &status);
  if (status != KX_STATUS_BASIC_OPTIMAL) {
    int st = 0, violated = 0;
    bnb_solve_relaxation(ctx, &st, full_limit(ctx), -1, 4, ctx->fwork, 1, &violated, 1, mip_best_bound(ctx), 1,
                         0);
    if (st == KXERR_USER_INTERRUPT || st == KXERR_NOT_ENOUGH_MEMORY) return st;
    if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) return 0;
  }
  if (const int f = cut_fetch_lp_solution(&ctx->node_lp, ctx, 0, ctx->iwork)) return f;
  Card C;
  C.ctx = ctx;
  C.w = w;
  C.tol = ctx->feas_tol;
  int result = 0;
  try {
    C.use.assign(static_cast<size_t>(ctx->lpdata.nCols) + 1, 0);
    C.coef.assign(static_cast<size_t>(ctx->ipdata.nIntCols) + 1, 0.0);
    C.marker.assign(static_cast<size_t>(std::max(w->nVars, ctx->lpdata.nCols)) + 1, -1);
    C.bucket.assign(static_cast<size_t>(nBuckets) + 1, 0);
    C.cand.reserve(static_cast<size_t>(ctx->ipdata.nIntCols));
    for (int p = 0; p < nMaxCuts && result == 0; ++p) result = pass(C, nBuckets, nMaxCuts, counter);
    if (result <= 0)
      if (const int rc = restore_node_solution(C)) result = rc;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return result;
}
