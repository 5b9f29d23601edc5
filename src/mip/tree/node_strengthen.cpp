// Node strengthening from duals and variable-bound structure: inequality rows whose
// root dual proves that every improving solution keeps them tight become equalities; a
// column whose switch binary bounds it gets upper bound 0 when the switch implies it and
// a violated variable-bound row's big coefficient is tightened; the continuous partner
// in a variable-bound row whose binary is on gets a lower bound from the row's dual.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/tree/node_strengthen.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "model/model.h"

namespace {

// With bnb_status 3 the incumbent and an active cutoff are compared after multiplying by objSign,
// and the smaller is turned back: with a sign of -1, an incumbent of 10 and a cutoff of 12 compare
// as -10 and -12, so 12 is returned. Turning back by a second multiplication relies on the sign
// being 1 or -1.
double reference_value(const BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  if (lp.objCount == 0 && !lp.nonlinearMarked) return lp.objConstant;
  if (ctx->bnb_status == 3) {
    double v = s * ctx->incumbent_obj;
    if (ctx->use_cutoff) v = std::min(v, s * ctx->cutoff_value);
    return s * v;
  }
  return ctx->use_cutoff ? ctx->cutoff_value : 0.0;
}

// The smaller the relative gap q, the smaller the factor, so a dual must clear a tiny gap by a
// wider margin. For q = 5e-4 the step gives 0.9, or 0.7 with nonlinear parts, and cap limits the
// result.
double fix_factor(const BnbContext *ctx, double q, double cap) {
  double f = q < 1e-4 ? 0.85 : q < 1e-3 ? 0.9 : q < 1e-2 ? 0.95 : 0.99;
  if (ctx->lpdata.nonlinearMarked && f >= 0.3) f -= 0.2;
  return std::min(cap, f);
}

bool at_root(const BnbContext *ctx, int node) { return node < 0 || node == ctx->root_node; }

// A change node of kind over column j above node, applied to the working model; when
// the node's own change already moves the same bound or coefficient, the stronger
// value goes into it instead (the model holds the node's value, which a record above
// it would restore on the way up).
int record_change(BnbContext *ctx, int node, unsigned char kind, int index, int oldv, int newv, int aux) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbChange chg = BnbChange();
  chg.kind = kind;
  chg.index = index;
  chg.old = oldv;
  chg.new_ = newv;
  chg.aux = aux;
  int merged = 0;
  // Merging comes first because a change that fits into the node's own record needs no extra node;
  // success then ends here with 0.
  const int err = node_merge_own_change(ctx, node, chg, &merged);
  if (err || merged) return err;
  int t = -1;
  if (node_pool_alloc(pool, &t) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  node_init(pool, t, -1, pool->nodes[node].depth);
  // The record pointer is taken only after the allocation, which may move the node array; a
  // pointer held from before could dangle.
  BnbNode *nd = &pool->nodes[t];
  nd->flags = NODE_SETTLED;
  nd->chg = chg;
  node_merge_branch(node, t, ctx, 0);
  ctx->last_node = t;
  int inf = 0;
  return node_apply_changes(t, ctx, 1, 1, 1, &inf);
}

double model_lower(const BnbContext *ctx, int k) { return ctx->work_model->padL[k]; }
double model_upper(const BnbContext *ctx, int k) { return ctx->work_model->padU[k]; }

}  // namespace

// Works only before the tree has nodes, since the new row types are applied to the working model
// for good rather than recorded on a node. A row's estimated dual is weighed as the cost of one
// unit of slack against the distance between cutoff reference and root objective. count is reset
// first, so it is valid on early returns too.
int bnb_rows_to_equalities(BnbContext *ctx, const double *slacks, int *count) {
  *count = 0;
  const BbLpData &lp = ctx->lpdata;
  const float *est = ctx->row_dual_est;
  if (ctx->tree_count > 0 || !est) return 0;
  const bool noObjective = lp.objCount == 0 && !lp.nonlinearMarked;
  if (ctx->bnb_status != 3 && ctx->use_cutoff <= 0 && !noObjective) return 0;
  if (!ctx->scores_valid || (lp.nonlinearMarked && !lp.convex) || !(ctx->redcost_fix_cutoff > 0.0))
    return 0;
  const double R = reference_value(ctx);
  const double D = std::fabs(ctx->cutoff_reference - ctx->root_lp_objective);
  // The relative margin grows with the objective per column but stays between 1e-5 and 0.1: a root
  // objective of 40000 over 99 columns gives 400, whose root 20 makes the margin 2e-4.
  const double e = std::min(1e-5 * std::sqrt(std::max(ctx->root_lp_obj / (lp.nCols + 1), 1.0)), 0.1);
  const double T = D + e * std::max(1.0, D);
  const double f = fix_factor(ctx, D / (std::fabs(R) + 1.0), ctx->redcost_fix_cutoff);
  KXmodel w = ctx->work_model;
  for (int i = 0; i < lp.nRows; ++i) {
    const unsigned fl = lp.rowFlags[i];
    if (!(fl & ROWF_INTEGRAL) || (fl & BB_ROW_TIGHT)) continue;
    switch (lp.rowClass[i]) {
      case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 22: case 23: case 25: case 28: break;
      default: continue;
    }
    const char t = w->pachConTypes[i];
    if (t != 'G' && t != 'L') continue;
    if (lp.rowSense[i] != BB_SENSE_L && lp.rowSense[i] != BB_SENSE_G) continue;
    if (est[i] == 0.0f) continue;
    // When slacks are given, a row already tight to within ten feasibility tolerances is passed
    // over; with a null pointer this test drops out and the dual alone decides.
    if (slacks && !(std::fabs(slacks[i]) > 10.0 * ctx->feas_tol)) continue;
    // With D = 2, a margin of 1e-5 and a factor of 0.99, T is 2.00002 and the dual estimate must
    // exceed about 2.0202 in size.
    if (!(std::fabs(est[i]) * f > T)) continue;
    const char e2 = 'E';
    // The flag marks exactly the rows whose type changed, so that they are turned back.
    if (KXmodifyConstraintType(w, 1, &i, &e2) != 0) return KXERR_INTERNAL_ERROR;
    // Set only after the model accepted the change, and tested at the top of the loop so that a
    // row is not converted twice. rowSense keeps the inequality sense.
    ctx->lpdata.rowFlags[i] |= BB_ROW_TIGHT;
    *count += 1;
  }
  return 0;
}

// Solves each suitable equality row for column j, with the other columns at the bounds that make
// their signed sum S smallest. For 2x + 3y - z = 10 with y >= 1 and z <= 4, S is 3 - 4 = -1 and x
// <= 11/2; a column with flag 8 gets 5. Later rows compete with the value already stored, so the
// smallest bound wins, apart from gains within 0.0001.
void bnb_implied_upper_bound(BnbContext *ctx, int j, double *upper) {
  const BbLpData &lp = ctx->lpdata;
  if (j < 0 || j >= static_cast<int>(lp.colMatrix.size())) return;
  for (const BbEntry &e : lp.colMatrix[j]) {
    const int r = e.index;
    if (r < 0 || r >= lp.nRows || !(lp.rowFlags[r] & 0x20000u) || lp.rowSense[r] != BB_SENSE_E) continue;
    const double a = e.value;
    if (a == 0.0) continue;
    const double sg = a < 0.0 ? -1.0 : 1.0;
    double S = 0.0;
    bool complete = true;
    for (const BbEntry &t : lp.rowMatrix[r]) {
      const int k = t.index;
      if (k == j) continue;
      double l = std::max(ctx->col_lb[k], model_lower(ctx, k));
      const double u = std::min(ctx->col_ub[k], model_upper(ctx, k));
      // A column with a switched lower bound may use it only once its literal is fixed on.
      // Literals are stored from 1: with n = 10, a stored 4 means column 3 must be at one, a
      // stored 14 means column 3 must be at zero. A stored 0 decodes to no column and leaves l
      // alone.
      if (ctx->switch_lower_bound && ctx->switch_lower_literal && ctx->switch_lower_bound[k] > 0.0) {
        const int lit = ctx->switch_lower_literal[k] - 1, n = lp.nCols;
        const int b = lit >= n ? lit - n : lit;
        const int kb = b >= 0 && b < n ? ctx->ipdata.colToInt[b] : -1;
        if (kb >= 0 && (lit < n ? ctx->ipdata.intLower[kb] > 0 : ctx->ipdata.intUpper[kb] == 0))
          l = std::max(l, ctx->switch_lower_bound[k]);
      }
      const double c = sg * t.value;
      if (c > 0.0) {
        // A bound beyond 1e8 counts as infinite; a single one leaves S without a finite minimum,
        // so the whole row is given up.
        if (!(l >= -1e8)) { complete = false; break; }
        S += c * l;
      } else {
        if (!(u <= 1e8)) { complete = false; break; }
        S += c * u;
      }
    }
    if (!complete) continue;
    // Read as |a| x_j + sum sg a_k x_k = sg b: the right-hand side takes the sign too.
    double B = (sg * ctx->row_rhs[r] - S) / std::fabs(a);
    if (*upper - 0.0001 > B) {
      if (B > 0.0 && j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 8u))
        B = std::floor(B + 0.0001);
      *upper = B;
    }
  }
}

// Takes the first row that fits and writes the outputs only then. Multiplying by the sense gives
// both row senses one orientation: with a sense factor of 1, x - 50y <= 0 yields 1 and -50.
int bnb_find_vub_row(BnbContext *ctx, int j, int c, int complemented, double *coefColumn,
                     double *coefPartner) {
  const BbLpData &lp = ctx->lpdata;
  if (j < 0 || j >= static_cast<int>(lp.colMatrix.size())) return -1;
  for (const BbEntry &e : lp.colMatrix[j]) {
    const int r = e.index;
    if (r < 0 || r >= lp.nRows || lp.rowClass[r] != ROWCLASS_VARBOUND) continue;
    const int sc = lp.rowSense[r];
    if (sc != BB_SENSE_L && sc != BB_SENSE_G) continue;
    const double d = e.value * sc;
    if (!(d > 0.0)) continue;
    for (const BbEntry &t : lp.rowMatrix[r]) {
      if (t.index != c) continue;
      const double g = sc * t.value;
      const double rhs = ctx->row_rhs[r];
      // A plain switch needs a zero right-hand side. A complemented one needs the right-hand side
      // equal to the switch coefficient, as in x + 50y <= 50, which reads x <= 50(1 - y).
      const bool ok = complemented ? std::fabs(rhs - t.value) < ctx->zero_tol && g > 0.0
                                   : std::fabs(rhs) < ctx->zero_tol && g != 0.0;
      if (ok) {
        *coefColumn = d;
        *coefPartner = g;
        return r;
      }
    }
  }
  return -1;
}

// Handles columns with lower bound 0 and a switch literal whose value in x is too small for x[j].
// An implied bound of 0 closes the column, at the root globally and elsewhere through a recorded
// change; otherwise the switch coefficient of its row is tightened, which happens below the root
// only. Returns the number of changes, or -1 on failure.
int bnb_tighten_vub_rows(BnbContext *ctx, const double *x, double threshold, int nodeIndex) {
  (void)threshold;
  const double th = 0.155625;
  const int *sw = ctx->col_switch;
  if (!sw || !x) return 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols;
  const bool global = at_root(ctx, nodeIndex);
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const int p = std::abs(sw[j]);
    const int kj = ip.colToInt[j];
    double lo, up;
    if (kj >= 0) {
      lo = ip.intLower[kj];
      up = ip.intUpper[kj];
    } else {
      lo = std::max(ctx->col_lb[j], w->padL[j]);
      up = std::min(ctx->col_ub[j], w->padU[j]);
    }
    const bool contFlag = j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 8u);
    if (lo == up || ctx->col_lb[j] != 0.0 || p <= 0 || p > 2 * n ||
        (ctx->col_switch_lower && ctx->col_switch_lower[j] != 0.0) || !(x[j] > th) ||
        !(kj >= 0 || contFlag) || up == 1.0)
      continue;
    const int lit = p - 1;
    const int c = lit >= n ? lit - n : lit;
    const double y = lit >= n ? 1.0 - x[c] : x[c];
    double U = up;
    // Columns with an integer slot keep their own bound as U; only the others ask the equality
    // rows for a smaller one.
    if (kj < 0) bnb_implied_upper_bound(ctx, j, &U);
    if (U == 0.0) {
      if (global) {
        if (kj >= 0) {
          if (bnb_global_int_bound(ctx, j, 1, 0) != 0) return -1;
        } else {
          const double old = ctx->col_ub[j], v = 0.0;
          if (!lp.maxResidual.empty()) prop_ub_changed(&lp, j, old, v);
          if (node_modify_upper_bounds(ctx, 1, &j, &v) != 0) return -1;
          ctx->col_ub[j] = 0.0;
        }
      } else if (record_change(ctx, nodeIndex, CHG_F64_UB, j, chg_bits(static_cast<float>(up)),
                               chg_bits(0.0f), 0) != 0) {
        return -1;
      }
      ++count;
      continue;
    }
    // The violation must exceed 0.155625 of the bound, taken as at least 1. With U = 10 and y =
    // 0.2, x = 5 exceeds y * U by 3 and passes the limit of about 1.56, while x = 3.5 does not.
    if (!(x[j] - y * U > std::max(U, 1.0) * th)) continue;
    double cc = 0.0, cp = 0.0;
    const int r = bnb_find_vub_row(ctx, j, c, lit >= n ? 1 : 0, &cc, &cp);
    // In the complemented form the right-hand side carries the same number as the coefficient, so
    // changing the coefficient alone would break the form; such rows are left as they are.
    if (r < 0 || lit >= n || global) continue;
    if (U == up) {
      // A branching on the switch column above the node (below the root) decides it.
      bool skip = false;
      BnbNodePool *pool = &ctx->node_pool;
      for (int a = nodeIndex; node_ptr(pool, a); a = pool->nodes[a].parent) {
        const BnbChange &ch = pool->nodes[a].chg;
        const unsigned char want = ip.colToInt[c] >= 0 ? CHG_INT_UB : CHG_F64_UB;
        if (ch.kind == want && ch.index == c) {
          // Only the nearest bound change on the switch counts; finding it at the root means no
          // branching below the root has decided the switch.
          skip = a == ctx->root_node && a != nodeIndex;
          break;
        }
      }
      if (skip) continue;
    }
    const double v = cc * U;
    float vf = static_cast<float>(v);
    if (static_cast<double>(vf) != v) vf = static_cast<float>(static_cast<float>(v) + 1e-8);
    const int sc = lp.rowSense[r];
    double oldCoef = 0.0;
    const int b = w->paiAcols[c], len = w->panAcols ? w->panAcols[c] : w->paiAcols[c + 1] - b;
    for (int q = b; q < b + len; ++q)
      if (w->paiArows[q] == r) oldCoef = w->padAcoef[q];
    // Multiplying by the sense undoes the orientation of cc. With cc = 1, U = 10 and a sense
    // factor of 1, x - 50y <= 0 becomes x - 10y <= 0: the coefficient rises in an 'L' row, whereas
    // in a 'G' row it falls from 50 to 10.
    const float newCoef = static_cast<float>(-vf * sc);
    const unsigned char kind = w->pachConTypes[r] == 'L' ? CHG_COEF_UP : CHG_COEF_DOWN;
    // The row travels in aux, with flag 0x80000 encoded in the sign: row 7 is stored as 7 or as
    // -8, and row 0 stays distinct as 0 or -1.
    const int rowWord = (lp.rowFlags[r] & 0x80000u) ? r : -1 - r;
    if (record_change(ctx, nodeIndex, kind, c, chg_bits(static_cast<float>(oldCoef)), chg_bits(newCoef), rowWord) != 0)
      return -1;
    lp.rowFlags[r] |= 0x100000u;
    ++count;
    ctx->vubTightenCount += 1;
    // The stored dual belongs to the row with its old coefficient, so it is cleared.
    if (ctx->node_lp.duals && r < ctx->node_lp.m) ctx->node_lp.duals[r] = 0.0;
  }
  return count;
}

// Once the binary is on, the row reads beta * x <= |alpha|, and slack in it costs |dual| per unit.
// Slack is therefore limited to gap / (|dual| * f): with x <= 50b, a dual of 2, a gap of 9 and f =
// 0.9 it is at most 5, so x >= 45. A smaller f makes the bound weaker.
int bnb_dual_bound_tightening(BnbContext *ctx, const double *rowDuals, double gap, int nodeIndex) {
  const double f0 = ctx->redcost_fix_cutoff_tree;
  if (f0 == 0.0 || !rowDuals) return 0;
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const double q = gap / (std::fabs(ctx->incumbent_obj) + 1.0);
  const int col = q < 1e-6 ? 0 : q < 1e-5 ? 1 : q < 1e-4 ? 2 : q < 1e-3 ? 3 : q < 1e-2 ? 4 : 5;
  double F;
  // Dual infeasibility above 1e-7 selects the most cautious table. In each table the column
  // follows the relative gap: q = 5e-4 picks the fourth entry, here 0.9.
  if (ctx->lpDualInfeas > 1e-7) {
    const double t[] = {0.01, 0.05, 0.85, 0.9, 0.95, f0};
    F = t[col];
  } else if (ctx->obj_improve_min <= 0.0) {
    const double t[] = {0.1, 0.5, std::min(0.9, f0), std::min(0.95, f0), std::min(0.99, f0), std::min(0.99, f0)};
    F = t[col];
  } else {
    const double t[] = {0.5, 0.9, std::min(0.99, f0), std::min(0.999, f0), std::min(0.9999, f0), f0};
    F = t[col];
  }
  // Factors below 0.3 are kept, because taking 0.2 from 0.1 would turn them negative and end the
  // pass.
  if (lp.nonlinearMarked && F >= 0.3) F -= 0.2;
  const double f = std::min({F, f0, 0.99999});
  if (!(f > 0.0)) return 0;
  // The root has no node above it: what is recorded there holds everywhere.
  const bool global = at_root(ctx, nodeIndex);
  BnbNodePool *pool = &ctx->node_pool;
  for (int i = 0; i < lp.nRows; ++i) {
    const double yi = rowDuals[i];
    if (!(std::fabs(yi) > 0.001) || (lp.rowSense[i] != BB_SENSE_L && lp.rowSense[i] != BB_SENSE_G) ||
        lp.rowClass[i] != ROWCLASS_VARBOUND)
      continue;
    int b = -1, o = -1;
    double alpha = 0.0, beta = 0.0, rho = 0.0;
    if (!bnb_row_single_binary(ctx, i, &b, &o, &alpha, &beta, &rho) || !(beta > 0.0)) continue;
    bool comp;
    // rho = 0 with a negative alpha means the binary is on at one; rho = alpha with a positive
    // alpha means it is on at zero. Other shapes give no bound of this kind.
    if (alpha < 0.0 && std::fabs(rho) <= ctx->zero_tol) comp = false;
    else if (alpha > 0.0 && std::fabs(rho - alpha) <= ctx->zero_tol) comp = true;
    else continue;
    double L = (std::fabs(alpha) - gap / (std::fabs(yi) * f)) / beta;
    const double lo = w->padL[o];
    if (!(L > lo + 0.001)) continue;
    const int ko = ip.colToInt[o];
    const bool contFlag = o < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[o] & 8u);
    if ((ko >= 0 || contFlag) && L > 0.0) {
      const double fl = std::floor(L + 0.001);
      // Rounds up unless L is within 0.001 of a whole number: 44.3 becomes 45, and 45.0005 becomes
      // 45. As this can lower L slightly, the gain over lo is tested again.
      L = L - 0.001 > fl ? fl + 1.0 : fl;
      if (!(L > lo + 0.001)) continue;
    }
    const int kb = ip.colToInt[b];
    // The bound holds only while the binary is fixed on, so its integer bounds must already say
    // so.
    if (kb < 0 || (comp ? ip.intUpper[kb] != 0 : ip.intLower[kb] != 1)) continue;
    if (ko >= 0) {
      // The integer bound may already be ahead of the model's, hence the second comparison; the
      // limit of 2e9 keeps the cast within int.
      if (!(L > ip.intLower[ko]) || !(L < 2e9)) continue;
      // A value at or below zero was not rounded above; truncation rounds it up, so -2.5 becomes
      // -2.
      const int v = static_cast<int>(L);
      if (ip.intColMarks) ip.intColMarks[ko] |= 16;
      if (global) {
        if (bnb_global_int_bound(ctx, o, 0, v) != 0) return KXERR_INTERNAL_ERROR;
        continue;
      }
      BnbChange &own = pool->nodes[nodeIndex].chg;
      int inf = 0;
      // If the node's own change already raises this bound, its record is widened to run from the
      // smaller old value to the larger new one, and no further node is made.
      if (own.kind == CHG_INT_LB && own.index == o) {
        const int small = std::min(own.old, v), large = std::max(own.new_, v);
        own.old = small;
        own.new_ = large;
        (void)node_apply_record(&own, ctx, 1, 0, &inf);
        pool->nodes[nodeIndex].chg.old = small;
        continue;
      }
      int out = -1;
      if (node_add_int_bound_change(nodeIndex, 0, o, v, ctx, &out, 1, 0, 1, 1, -1e30) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      continue;
    }
    if (!contFlag) continue;
    if (global) {
      const double old = ctx->col_lb[o];
      if (!ctx->lpdata.maxResidual.empty()) prop_lb_changed(&ctx->lpdata, o, old, L);
      ctx->col_lb[o] = static_cast<float>(L);
      // Read back after the float cast, so that the model receives the same number as col_lb.
      const double v = ctx->col_lb[o];
      if (node_modify_lower_bounds(ctx, 1, &o, &v) != 0) return KXERR_INTERNAL_ERROR;
      continue;
    }
    (void)record_change(ctx, nodeIndex, CHG_F64_LB, o, chg_bits(static_cast<float>(lo)),
                        chg_bits(static_cast<float>(L)), 0);
  }
  return 0;
}
