// The node loop's tests between nodes: the optimality-tolerance test, the gap pair,
// the integral objective step at a node and the trace line of a node.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/sep/knap_gcd.h"
#include "mip/tree/node_loop.h"
#include "mip/tree/strong_branch.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

// These are the statuses with an incumbent. The loop's -5, a tolerance stop without status 3, is
// left out.
bool has_value(int st) { return st == 3 || st == 4 || st == 5; }

}  // namespace

double bnb_loop_gap(double u, double c, double s) {
  // A bound that has reached or passed the value closes the gap. Otherwise u = 100 and c = 95 with
  // s = 1 give 5 / 100 = 0.05, and u = 100 and c = -105 with s = -1 give 5 / 105. The 1 in the
  // divisor makes the gap absolute for small values.
  if (c >= s * u) return 0.0;
  return std::fabs(u - s * c) / std::max({1.0, std::fabs(u), std::fabs(c)});
}

// u1: the incumbent with the user cutoff folded in (model sense).
static double value_u1(const BnbContext *ctx) {
  const double s = ctx->lpdata.objSign;
  if (has_value(ctx->bnb_status)) {
    double u = ctx->incumbent_obj;
    // The better of the two is taken in the internal sense: with s = 1, an incumbent of 100 and a
    // cutoff of 90 give 90.
    if (ctx->use_cutoff) u = s * std::min(s * ctx->incumbent_obj, s * ctx->cutoff_value);
    return u;
  }
  // Both callers return early when there is neither an incumbent nor a cutoff, so this value is
  // used only with a cutoff set.
  return ctx->cutoff_value;
}

static double parent_side_bound(const BnbContext *ctx) {
  double b = ctx->best_bound;
  // Mode 1 takes the parent's bound outright, higher modes the stronger of the two, and any other
  // mode keeps the search's own.
  if (ctx->submip_mode == 1) b = ctx->parent_bound;
  else if (ctx->submip_mode >= 2) b = std::max(b, ctx->parent_bound);
  return b;
}

bool bnb_loop_tolerance_met(BnbContext *ctx) {
  if (ctx->bnb_status != 3 && ctx->use_cutoff == 0) return false;
  // The context's values stand in place before the two parameter reads, whose return codes are
  // dropped.
  double rel = ctx->rel_opt_tol, abs = ctx->abs_opt_tol;
  (void)KXgetModelDouParameter(ctx->work_model, KX_DPARAM_MIP_RELOPTTOL, &rel);
  (void)KXgetModelDouParameter(ctx->work_model, KX_DPARAM_MIP_ABSOPTTOL, &abs);
  rel = bnb_stop_rel_tolerance(ctx, rel);
  const double s = ctx->lpdata.objSign, b = ctx->best_bound, b2 = parent_side_bound(ctx);
  const double u1 = value_u1(ctx);
  double u2;
  // Without an incumbent u2 is the worst possible value. Its gap to an ordinary bound is then
  // about 1, so this half of the test fails for the usual small tolerances.
  if (ctx->parent_gap_ref >= 2) u2 = ctx->parent_incumbent;
  else if (has_value(ctx->bnb_status)) u2 = ctx->incumbent_obj;
  else u2 = s * 1e30;
  // The first comparison admits equality, so a tolerance of 0 is still met once bound and
  // incumbent coincide; the second is strict.
  if (bnb_loop_gap(u2, b2, s) <= rel || bnb_loop_gap(u1, b, s) < rel) return true;
  // The absolute test needs a real incumbent, as a cutoff alone does not count: 100 against a
  // bound of 99.5 passes with a tolerance of 1.
  return abs > 0.0 && ctx->bnb_status == 3 && ctx->incumbent_obj < 1e30 &&
         std::fabs(b2 - s * ctx->incumbent_obj) < abs;
}

void bnb_loop_gap_pair(const BnbContext *ctx, double *gapA, double *gapB) {
  // The callers look for gaps below a tolerance, so 1e30 keeps such tests from passing when there
  // is no value to compare.
  if (!has_value(ctx->bnb_status) && ctx->use_cutoff == 0) {
    *gapA = *gapB = 1e30;
    return;
  }
  const double s = ctx->lpdata.objSign;
  const double u1 = value_u1(ctx);
  const double u2 = ctx->parent_gap_ref >= 2 ? ctx->parent_incumbent : u1;
  *gapA = bnb_loop_gap(u1, ctx->best_bound, s);
  *gapB = bnb_loop_gap(u2, parent_side_bound(ctx), s);
}

int bnb_node_objective_gcd(BnbContext *ctx, double *outStep, double *outOrigin) {
  const double p = ctx->obj_step;
  // The two outputs are left unwritten on this return, so they may be read only after a result of
  // 1.
  if (!ctx->integral_objective || p < 1.0 || p != std::floor(p)) return 0;
  KXmodel w = ctx->work_model;
  const BbIpData &ip = ctx->ipdata;
  long long g = -1;
  // The added 0.001 keeps truncation from losing a unit: 2.9999999 becomes 3, not 2.
  const long long stop = static_cast<long long>(ctx->obj_improve_min + 0.001);
  // The step counts the columns still free at the node only, so the values the node's
  // objective can take are the fixed columns' share plus multiples of the step: that
  // share (with the constant) is the origin of the grid.
  double fixedShare = ctx->lpdata.objConstant;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    const double cj = w->padC[j], c = std::fabs(cj);
    if (!(c > ctx->zero_tol)) continue;
    const int k = ip.colToInt[j];
    const bool differ = k >= 0 ? ip.intLower[k] != ip.intUpper[k] : w->padL[j] != w->padU[j];
    if (!differ) {
      fixedShare += cj * (k >= 0 ? static_cast<double>(ip.intLower[k]) : w->padL[j]);
      continue;
    }
    // The loop goes on instead of ending here, because later fixed columns still have to enter
    // fixedShare.
    if (g >= 0 && g <= stop) continue;  // the step is down to the lattice period
    // The largest long long is about 9.22e18, and converting a double beyond it is undefined, so
    // such coefficients become 0.
    const long long t = c >= 9e18 ? 0 : static_cast<long long>(c);
    // Free coefficients 6 and 9 give a step of 3. With a constant of 1 and a column of cost 4
    // fixed at 2 the share is 9, so the node's objective can only be 9 plus a multiple of 3.
    g = g < 0 ? t : knap_gcd_int(g, t);
  }
  *outStep = static_cast<double>(std::max(0LL, g));
  *outOrigin = ctx->lpdata.objSign * fixedShare;
  // A share too large to be summed exactly leaves no usable grid.
  if (!std::isfinite(fixedShare) || std::fabs(fixedShare) > 1e15) return 0;
  // With no free column g is still -1 and the step becomes 0; as p is at least 1, the answer is
  // then 0.
  return p < *outStep ? 1 : 0;
}

// Decomposition mode: the tree number first; a node's bound is shown with the other
// trees' share of the objective.
static void trace_tree_node(BnbContext *ctx, const BnbNode *nd, int node, char *line, size_t size) {
  // A root was made by no branching, so its change record is ignored and it gets the TOP line.
  const int kind = nd->parent < 0 ? static_cast<int>(CHG_NONE) : static_cast<int>(nd->chg.kind);
  const unsigned tree = static_cast<unsigned>(ctx->cur_tree), nn = static_cast<unsigned>(node);
  const double b = nd->bound + bnb_other_trees_objective(ctx, ctx->cur_tree);
  const char d = kind == CHG_INT_UB ? 'U' : 'D';
  const int m = ctx->lpdata.nRows;
  if (kind == CHG_INT_UB || kind == CHG_INT_LB || kind == CHG_ROW_BRANCH) {
    unsigned j = static_cast<unsigned>(nd->chg.index);
    char dir = d;
    if (kind == CHG_ROW_BRANCH) {
      // Row and direction share one negative index. With m = 10, index -4 gives k = 3, row 3 up;
      // index -14 gives k = 13, row 3 down.
      const int k = -1 - nd->chg.index;
      j = static_cast<unsigned>(k >= m ? k - m : k);
      dir = k >= m ? 'D' : 'U';
    }
    std::snprintf(line, size, "\n tree=%u nnum=%6u pnum=%6d  j=%6u dir=%c bound=%e ninf=%u", tree, nn, nd->parent, j,
                  dir, b, static_cast<unsigned>(nd->frac_count));
  } else if (kind == CHG_ROW_TYPE || kind == CHG_CUT_L || kind == CHG_CUT_G || kind == CHG_CUT_E ||
             kind == CHG_COEF_UP || kind == CHG_COEF_DOWN) {
    std::snprintf(line, size, "\n tree=%u nnum=%6u pnum=%6d  i=%6u dir=%c bound=%e ninf=%u", tree, nn, nd->parent,
                  static_cast<unsigned>(nd->chg.index), d, b, static_cast<unsigned>(nd->frac_count));
  } else {
    std::snprintf(line, size, "\n tree=%u nnum=%6d pnum=%6d  j=%6d TOP   bound=%e ", tree, node, nd->parent, -1,
                  ctx->best_bound * ctx->lpdata.objSign);
  }
}

void bnb_trace_node(BnbContext *ctx, int node) {
  KXmodel w = ctx->work_model;
  // Tracing needs a print level above 10 and a log relay; a sub-MIP is traced only in modes above
  // 1.
  if (ctx->print_level <= 10 || !(ctx->is_submip == 0 || ctx->submip_mode > 1) || !w->pfLogRelay)
    return;
  const BnbNode *nd = node_ptr(&ctx->node_pool, node);
  // A node that is no longer in the pool leaves no trace line.
  if (!nd) return;
  char line[200];
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0) {
    trace_tree_node(ctx, nd, node, line, sizeof line);
    w->pfLogRelay(w, line, w->pvLogData);
    return;
  }
  const int kind = nd->parent < 0 ? static_cast<int>(CHG_NONE) : static_cast<int>(nd->chg.kind);
  const char d = kind == CHG_INT_UB ? 'U' : 'D';
  const unsigned nn = static_cast<unsigned>(node);
  const int m = ctx->lpdata.nRows;
  switch (kind) {
    case CHG_INT_UB:
    case CHG_INT_LB:
      std::snprintf(line, sizeof line, "\n nnum=%6u pnum=%6d  j=%6u dir=%c bound=%e ninf=%u", nn,
                    nd->parent, static_cast<unsigned>(nd->chg.index), d, nd->bound,
                    static_cast<unsigned>(nd->frac_count));
      break;
    case CHG_ROW_BRANCH: {
      // The index is packed as in trace_tree_node: k from 0 to m - 1 means up, from m on down.
      const int k = -1 - nd->chg.index;
      std::snprintf(line, sizeof line, "\n nnum=%6u pnum=%6d  i=%6u dir=%c bound=%e", nn,
                    nd->parent, static_cast<unsigned>(k >= m ? k - m : k), k >= m ? 'D' : 'U',
                    nd->bound);
      break;
    }
    case CHG_ROW_TYPE:
    case CHG_CUT_L:
    case CHG_CUT_G:
    case CHG_CUT_E: {
      const char t = kind == CHG_ROW_TYPE ? ' ' : kind == CHG_CUT_L ? 'L' : kind == CHG_CUT_G ? 'G' : 'E';
      std::snprintf(line, sizeof line, "\n nnum=%6u pnum=%6d  i=%6u dir=%c%c bound=%e", nn,
                    nd->parent, static_cast<unsigned>(nd->chg.index), 'C', t, nd->bound);
      break;
    }
    case CHG_COEF_UP:
    case CHG_COEF_DOWN:
      std::snprintf(line, sizeof line, "\n nnum=%6u pnum=%6d  i=%6u dir=%s%c bound=%e", nn,
                    nd->parent, static_cast<unsigned>(nd->chg.index), "COE",
                    kind == CHG_COEF_UP ? 'G' : 'L', nd->bound);
      break;
    default:
      // The root's line shows the bound of the whole search in the model's sense, while the other
      // lines print the node's own internal bound.
      std::snprintf(line, sizeof line, "\n nnum=%6u pnum=%6d  j=%6d TOP   bound=%e", nn, nd->parent,
                    -1, ctx->best_bound * ctx->lpdata.objSign);
      break;
  }
  w->pfLogRelay(w, line, w->pvLogData);
}
