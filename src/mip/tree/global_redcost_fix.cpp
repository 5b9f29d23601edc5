// Global reduced-cost fixing: a better objective limit (a new incumbent or the cutoff)
// becomes permanent bound changes.  The working model moves to the root, integer
// columns whose stored root reduced costs (the branching estimates) show that no
// solution beating the limit can move them far are fixed or bounded, variable-bound
// rows are strengthened from the root row duals, the root tightening and the row and
// stored-vector reduced-cost fixings run there, and the working model moves back.  In
// decomposition mode the blocks whose incumbent is known first fix integer columns
// from their own relaxations' reduced costs, and the pass works at the root of the
// current block's tree.
// Everything changed at the root holds for every node below it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/root_setup.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr int kIntMin = -2147483647 - 1;
constexpr int kIntMax = 2147483647;

struct Pass {
  BnbContext *ctx;
  double f = 0.0;        // share of the gap the reduced-cost arguments may use
  double g = 0.0;        // gap between the limit and the root relaxation
  double gapTol = 0.0;
  double scale = 0.0;
  double tolInt = 0.0;
  double lambda = 0.0;   // objective limit of the implied-bound step, model sense
  bool objRow = false;   // the objective takes part in the implied-bound step
  int count = 0;
  int removed = 0;
  bool metFixed = false;
  bool infeasible = false;  // the root cannot beat the limit
  int err = 0;
};

// Sets the integer bounds of slot k (column j) to [lo, up] where they tighten, globally.
void set_int_bounds(Pass &P, int k, int j, int lo, int up) {
  BbIpData &ip = P.ctx->ipdata;
  if (!P.err && up < ip.intUpper[k]) P.err = bnb_global_int_bound(P.ctx, j, 1, up);
  if (!P.err && lo > ip.intLower[k]) P.err = bnb_global_int_bound(P.ctx, j, 0, lo);
}

// Fixes slot k at v: counted, marked and counted as a probing fixing.
void fix_int(Pass &P, int k, int j, int v) {
  BbIpData &ip = P.ctx->ipdata;
  if (v < ip.intLower[k] || v > ip.intUpper[k]) return;
  const bool wasFixed = ip.intLower[k] == ip.intUpper[k];
  set_int_bounds(P, k, j, v, v);
  if (P.err || wasFixed) return;
  P.count += 1;
  P.ctx->probe_fixed_count += 1;
  if (ip.intColMarks && P.ctx->tree_count == 0) ip.intColMarks[k] |= 32;
}

// A binary just fixed: its implications through the conflict graph and set rows.
void implications(Pass &P, int j, int L0, int U0, int k) {
  BnbContext *ctx = P.ctx;
  const BbIpData &ip = ctx->ipdata;
  if (P.err || L0 != 0 || U0 != 1 || ip.intLower[k] != ip.intUpper[k] || !(ctx->prelevel_tree & 128u)) return;
  int c = 0;
  P.err = prop_fix_implications(ctx, j, nullptr, -1, &c, ctx->col_lb, ctx->col_ub, nullptr, nullptr, nullptr, nullptr);
  if (c < 0) P.infeasible = true;
}

// The variable-bound record of column j, or null.
const VubRecord *record_of(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (ctx->vub_rows.count <= 0 || !ctx->vub_rows.recordOf || j >= static_cast<int>(lp.colFlags.size()) ||
      !(lp.colFlags[j] & 0x2000u) || ctx->vub_rows.recordOf[j] <= 0)
    return nullptr;
  return &ctx->vub_rows.records[ctx->vub_rows.recordOf[j] - 1];
}

// Rounded implied bounds of slot k from its rows and the objective limit, with the
// column's least nonzero value applied.
struct Implied {
  int nL, nU;
  bool lowFound, upFound, hasL, hasU;
};

Implied implied_bounds(Pass &P, int k, int j) {
  BnbContext *ctx = P.ctx;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int L = ip.intLower[k], U = ip.intUpper[k];
  const int hasL = L > -2147483646, hasU = U < 2147483645;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, j, &rows, &coefs);
  const double c = ctx->work_model->padC[j];
  const int start = P.objRow && std::fabs(c) > ctx->zero_tol ? -1 : 0;
  int lowFound = 0, upFound = 0, lowRow = -1, upRow = -1, fromSet = 0;
  double lowImp = 0.0, upImp = 0.0;
  const double Ld = hasL ? L : -1e30, Ud = hasU ? U : 1e30;
  prop_row_bound_step(start, c, P.lambda, ctx, ctx->col_lb, ctx->col_ub, ctx->row_rhs, static_cast<int>(rows.size()),
                      rows.data(), coefs.data(), hasL, hasU, Ld, Ud, &lowFound, &upFound, &lowRow, &upRow, &lowImp,
                      &upImp, &fromSet);
  prop_row_bound_recheck(ctx, ctx->col_lb, ctx->col_ub, ctx->row_rhs, &lowFound, &upFound, &lowImp, &upImp, j,
                         lowRow, upRow, hasL, hasU, Ld, Ud, c, P.lambda);
  auto clampInt = [](double v) {
    return v <= -2147483646.0 ? kIntMin : v >= 2147483645.0 ? kIntMax : static_cast<int>(v);
  };
  int nL = hasL ? L : kIntMin, nU = hasU ? U : kIntMax;
  if (lowFound && std::fabs(lowImp) < 1e8) nL = clampInt(std::ceil((hasL ? std::max(lowImp, Ld) : lowImp) - P.tolInt));
  else lowFound = 0;
  if (upFound && std::fabs(upImp) < 1e8) nU = clampInt(std::floor((hasU ? std::min(upImp, Ud) : upImp) + P.tolInt));
  else upFound = 0;
  // The column's least nonzero value (semicontinuous level or variable-bound level).
  const VubRecord *rec = record_of(ctx, j);
  const bool semi = ip.semicontLower && ctx->col_lb[j] == 0.0;
  if (upFound && nU > 0) {
    if (semi) {
      if (nU < ip.semicontLower[k]) nU = 0;
    } else if (nU < U && rec && static_cast<int>(rec->value) > nU) {
      nU = 0;
    }
  }
  if (lowFound && nL != 0) {
    if (semi && ip.semicontLower[k] > nL) nL = ip.semicontLower[k];
    else if (!semi && rec) nL = std::max(nL, static_cast<int>(rec->value));
  }
  return {nL, nU, lowFound != 0, upFound != 0, hasL != 0, hasU != 0};
}

// The implied-bound step of slot k in the root pass; false when nothing more is to be
// done for the column (bounds crossed, or tightened/fixed here).
bool implied_step(Pass &P, int k, int j) {
  const BbIpData &ip = P.ctx->ipdata;
  const int L = ip.intLower[k], U = ip.intUpper[k];
  const Implied I = implied_bounds(P, k, j);
  if (!I.lowFound && !I.upFound) return true;
  if (I.nU < I.nL) return false;
  if (I.nL == I.nU && (I.lowFound || I.hasL) && (I.upFound || I.hasU)) {
    fix_int(P, k, j, I.nL);
    return false;
  }
  if (I.nU < U || I.nL > L) {
    set_int_bounds(P, k, j, I.nL, I.nU);
    return false;
  }
  return true;
}

// The reduced-cost step of slot k with estimate rc.
void redcost_step(Pass &P, int k, int j, double rc) {
  BnbContext *ctx = P.ctx;
  BbIpData &ip = ctx->ipdata;
  const int L = ip.intLower[k], U = ip.intUpper[k];
  const double w = P.f * std::fabs(rc);
  const bool finite = L > -2147483646 && U < 2147483645;
  if (w > P.gapTol) {
    // Fixing needs the bound it fixes at.
    if (rc >= 0 ? L > -2147483646 : U < 2147483645) fix_int(P, k, j, rc >= 0 ? L : U);
    return;
  }
  if (!finite || !(w * (static_cast<double>(U) - L) > P.gapTol) || !(std::fabs(rc) > 1e-6)) return;
  const double q = P.gapTol / w;
  const double nq = std::trunc(q);
  double m = nq <= q - (std::fabs(q) + 1.0) * 1e-5 ? nq : nq + 1.0;
  m = std::min(m, static_cast<double>(U) - L);
  if (!(m < static_cast<double>(U) - L)) return;
  const VubRecord *rec = record_of(ctx, j);
  const bool semi = ip.semicontLower && ctx->col_lb[j] == 0.0;
  if (rc >= 0) {
    int nu = static_cast<int>(L + m);
    if (semi) {
      if (nu >= 1 && nu < ip.semicontLower[k]) nu = 0;
    } else if (rec && nu >= 1 && rec->value - 1e-5 > nu) {
      nu = 0;
    }
    if (nu < U) set_int_bounds(P, k, j, L, nu);
  } else {
    int nl = static_cast<int>(U - m);
    if (semi) {
      if (nl > 0) nl = std::max(nl, ip.semicontLower[k]);
    } else if (rec && nl >= 1 && rec->value > nl) {
      nl = std::max(nl, static_cast<int>(std::trunc(rec->value + 1e-5)));
    }
    if (nl > L) set_int_bounds(P, k, j, nl, U);
  }
}

// Fixes slot k of a block at v when the incumbent point keeps its value there: the
// block incumbent stays a point of the tightened block.
void block_fix(Pass &P, int k, int j, int v, const double *xInc) {
  if (!xInc || std::fabs(xInc[j] - v) > P.ctx->feas_tol) return;
  fix_int(P, k, j, v);
}

// Integer columns of the blocks whose incumbent is known (the current block, or every
// block while none is current), from each block relaxation's reduced costs against
// the block's own gap.
void block_pass(Pass &P) {
  BnbContext *ctx = P.ctx;
  const BbIpData &ip = ctx->ipdata;
  const int nb = ctx->tree_count, n = ctx->lpdata.nCols;
  if (nb <= 0 || !ctx->tree_type || !ctx->tree_cols || !ctx->tree_ends || !ctx->block_redcost ||
      !ctx->block_best_obj || !ctx->block_lp_obj)
    return;
  const MipSolution *ms = ctx->work_model->pMipSolution;
  const double *xInc = ms && ms->padX && ms->nXLen >= n ? ms->padX : nullptr;
  const double f0 = ctx->redcost_fix_cutoff;
  for (int b = 0; b < nb && !P.err && !P.infeasible; ++b) {
    if ((ctx->cur_tree != -1 && b != ctx->cur_tree) || ctx->tree_type[b] != 3) continue;
    const double G = std::fabs(ctx->block_lp_obj[b] - ctx->block_best_obj[b]);
    if (ctx->block_gap) ctx->block_gap[b] = G;
    double fb = std::min(0.99, f0);
    const double rb = G / (std::fabs(ctx->block_best_obj[b]) + 1.0);
    if (rb < 1e-4) fb = std::min(fb, 0.85);
    else if (rb < 1e-3) fb = std::min(fb, 0.9);
    else if (rb < 0.01) fb = std::min(fb, 0.95);
    const int first = b == 0 ? 0 : ctx->tree_ends[b - 1], last = ctx->tree_ends[b];
    for (int p = first; p < last && !P.err && !P.infeasible; ++p) {
      const int j = ctx->tree_cols[p];
      const int k = j >= 0 && j < n ? ip.colToInt[j] : -1;
      if (k < 0) continue;
      const double d = ctx->block_redcost[j];
      const int L0 = ip.intLower[k], U0 = ip.intUpper[k];
      if (d == 0.0 || L0 >= U0 || !(G < (static_cast<double>(U0) - L0) * std::fabs(d))) continue;
      bool gapTest = true;
      if (ctx->prelevel_tree & 2u) {
        const Implied I = implied_bounds(P, k, j);
        if (I.lowFound || I.upFound) {
          if (I.nL == I.nU && (I.lowFound || I.hasL) && (I.upFound || I.hasU)) {
            if (I.nL >= L0 && I.nL <= U0) block_fix(P, k, j, I.nL, xInc);
            gapTest = false;
          } else if (I.nU < I.nL || I.nL > L0 || I.nU < U0) {
            gapTest = false;
          }
        }
      }
      if (gapTest && fb > 0.0 && std::fabs(d) * fb > std::max(1.0, G) * P.scale + G) {
        const bool atLower = d >= 0.0;
        if (atLower ? L0 > -2147483646 : U0 < 2147483645) block_fix(P, k, j, atLower ? L0 : U0, xInc);
      }
      implications(P, j, L0, U0, k);
    }
  }
}

// Distance of the stored root point from the current global bounds.
void root_point_distance(Pass &P) {
  BnbContext *ctx = P.ctx;
  const double *x = ctx->col_score;
  if (!x) return;
  double sum = 0.0;
  int count = 0;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) {
    const double lb = ctx->col_lb[j], ub = ctx->col_ub[j];
    if (x[j] > ub + (std::fabs(ub) + 1.0) * P.scale) {
      sum += x[j] - ub;
      ++count;
    } else if (x[j] < lb - (std::fabs(lb) + 1.0) * P.scale) {
      sum += lb - x[j];
      ++count;
    }
  }
  ctx->root_point_out_sum = sum;
  ctx->root_point_out_count = count;
}

// Variable-bound records: the threshold of the lower row and the upper bound of the
// switched column from the root row duals.
void vub_pass(Pass &P) {
  BnbContext *ctx = P.ctx;
  BbLpData &lp = ctx->lpdata;
  const float *dual = ctx->row_dual_est;
  if (ctx->vub_rows.count <= 0 || !dual) return;
  for (int t = 0; t < ctx->vub_rows.count && !P.err; ++t) {
    VubRecord &v = ctx->vub_rows.records[t];
    const int b = v.binary, o = v.column, rl = v.lowerRow, ru = v.upperRow;
    if (b < 0 || o < 0 || o >= lp.nCols || ctx->col_lb[o] == ctx->col_ub[o]) continue;
    if (ru >= 0 && rl >= 0 && ru < lp.nRows && rl < lp.nRows && std::fabs(dual[ru]) > 0.001) {
      int y, x;
      double by, ox, rest;
      if (bnb_row_single_binary(ctx, ru, &y, &x, &by, &ox, &rest) && y == b && x == o && by < 0 && ox > 0 &&
          std::fabs(rest) <= ctx->zero_tol) {
        double th = (-by - P.g / (std::fabs(dual[ru]) * P.f)) / ox;
        if (ctx->ipdata.colToInt[o] >= 0 && th > 0.001 && th < 1e8) th = std::ceil(th + 0.001);
        int y2, x2;
        double bl, ol, rest2;
        if (th > v.value + 0.001 && bnb_row_single_binary(ctx, rl, &y2, &x2, &bl, &ol, &rest2) && y2 == b &&
            x2 == o && std::fabs(rest2) < ctx->zero_tol && ol < 0 && bl > 0 &&
            -ol * th > bl + (std::fabs(bl) + 1.0) * 0.001) {
          ctx->row_dual_est[rl] = 0.0f;
          if (ctx->node_lp.duals) ctx->node_lp.duals[rl] = 0.0;
          const double value = lp.rowSense[rl] < 0 ? ol * th : -ol * th;
          if (prop_set_coefficient(ctx, rl, b, value) != 0) {
            P.err = KXERR_INTERNAL_ERROR;
            return;
          }
          lp.rowFlags[rl] |= BB_ROW_INEXACT;
          P.removed += 1;
          v.value = th;
        }
      }
    }
    if (rl >= 0 && rl < lp.nRows && std::fabs(dual[rl]) > 0.001 && ctx->ipdata.colToInt[o] < 0) {
      int y, x;
      double bl, ol, rest;
      if (bnb_row_single_binary(ctx, rl, &y, &x, &bl, &ol, &rest) && y == b && x == o && bl > 0 && ol < 0 &&
          std::fabs(rest) <= ctx->zero_tol) {
        const double u = -(bl + P.g / (std::fabs(dual[rl]) * P.f)) / ol;
        if (u < ctx->col_ub[o] - (std::fabs(u) + 1.0) * 0.001) {
          prop_ub_changed(&lp, o, ctx->col_ub[o], u);
          ctx->col_ub[o] = u;
        }
      }
    }
  }
}

void recompute(BnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  std::vector<double> work(static_cast<size_t>(ctx->lpdata.nRows) + 1);
  (void)prop_activity_recompute(&ctx->lpdata, ctx->work_model, work.data(), 0, ctx->col_lb, ctx->col_ub, ip.colToInt,
                                ip.intLower, ip.intUpper);
}

// The root tightening of the global bounds.  Once the root has children, the nodes
// below it may hold fixings that dual arguments drew for their own subtree (a column
// pushed to the end its rows favour); a dual argument drawn over the global bounds may
// push the same column the other way, and together the two leave the subtree no point
// although each keeps an optimum on its own.  From then on the root pass keeps to the
// reductions that every feasible point obeys.
// The coefficient strengthening stays.  Its rows are valid (the bounds it reads hold
// at the root for every improving point), though the bases stored with the open nodes
// were taken before the rewrite: an entry taken out of a row can leave such a basis
// singular (2 x3 - x5 <= 2 with x5 fixed at 0 became -x5 <= 0, and the row kept no
// basic column), and the node's dual simplex then repairs the factor by moving a free
// column to the stand-in of 1e15 for its bound.  Its cutoff test rests on a bound
// formed from the real bounds in that case (simplex/dual_cutoff_bound.cpp).
int root_tighten(BnbContext *ctx, int *error) {
  const unsigned kept = ctx->prelevel_tree;
  if (ctx->node_pool.used > 1) ctx->prelevel_tree &= ~32u;
  const int r = prop_node_tighten(ctx, error, 1);
  ctx->prelevel_tree = kept;
  return r;
}

}  // namespace

void bnb_compact_fixed_ints(BnbContext *) {}

int bnb_global_redcost_fix(BnbContext *ctx, int mode, int *curNodeCutOff, int *error) {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (curNodeCutOff) *curNodeCutOff = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (!ctx->work_model || !ctx->col_lb) return 0;
  if ((*error = node_flush_bounds(ctx, ctx->fwork)) != 0) return 0;
  const double s = lp.objSign;
  const bool incumbent = ctx->bnb_status == 3, cutoff = ctx->use_cutoff > 0;
  const bool noObjective = lp.objCount == 0 && !lp.nonlinearMarked;
  const bool scores = ctx->root_redcost_valid && ctx->scores_valid && ctx->up_score && ctx->down_score;
  const bool blocks = ctx->tree_count > 0;
  const bool inBlock = blocks && ctx->cur_tree >= 0;
  // Short path: no limit, no stored root data, or a model the arguments do not cover.
  if ((ctx->blocks_with_incumbent <= 0 && !incumbent && !cutoff && !noObjective) || !scores ||
      (lp.nonlinearMarked && !lp.convex)) {
    if (mode == 0) return 0;
    int count = 0;
    if (mode == 1 && ctx->cur_node == -1) {
      const int r = root_tighten(ctx, error);
      if (*error) return 0;
      if (r < 0) return -1;
      count += r;
    }
    return count;
  }
  Pass P;
  P.ctx = ctx;
  // The limit Z (model sense).
  bool hasLimit = true;
  double Z = 0.0;
  if (noObjective && incumbent) Z = lp.objConstant;
  else if (incumbent) Z = std::min(ctx->incumbent_val, cutoff ? ctx->cutoff_value * s : 1e30) * s;
  else if (cutoff) Z = ctx->cutoff_value;
  else hasLimit = false;
  if (hasLimit) ctx->cutoff_reference = Z;
  // To the root.
  const int cur = ctx->cur_node;
  // In decomposition mode the root of the current block's tree: the top of the current
  // node's chain.
  int root = inBlock && ctx->tree_roots ? ctx->tree_roots[ctx->cur_tree] : ctx->root_node;
  if (inBlock && node_ptr(&ctx->node_pool, cur)) {
    root = cur;
    while (ctx->node_pool.nodes[root].parent >= 0) root = ctx->node_pool.nodes[root].parent;
  }
  if (cur != -1 && cur != root) {
    if ((*error = node_common_ancestor(cur, root, ctx, nullptr)) != 0) return 0;
  }
  const int n = lp.nCols;
  P.scale = std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (n + 1.0))));
  P.g = hasLimit ? std::fabs(Z - ctx->root_lp_objective) : 0.0;
  P.gapTol = P.g + std::max(1.0, P.g) * P.scale;
  P.tolInt = std::max(1e-4, 10.0 * ctx->int_tol);
  // The share of the gap.
  const double f0 = ctx->redcost_fix_cutoff;
  double f = std::min(f0, 0.99999);
  if (lp.nonlinearMarked) f = std::min(f, 0.99);
  if (hasLimit) {
    const double rel = P.g / (std::fabs(Z) + 1.0);
    const bool step = ctx->obj_improve_min > 0.0;
    if (rel < 1e-4) f = std::min(f, step ? 0.99 : 0.9);
    else if (rel < 1e-3) f = std::min(f, step ? 0.999 : 0.99);
    else if (rel < 0.01) f = std::min(f, step ? 0.9999 : 0.999);
    if (lp.nonlinearMarked && f > 0.3) f -= 0.2;
  }
  P.f = f = std::min(f, f0);
  bool &infeasible = P.infeasible;
  // The implied-bound step's objective row and limit.
  P.lambda = incumbent ? ctx->incumbent_val * s : cutoff ? ctx->cutoff_value : 0.0;
  P.objRow = (cutoff || incumbent) &&
             (lp.nonlinearObjTerms == 0 || (lp.convex && lp.nQuadTerms != 0) || lp.nCones != 0);
  if (ctx->blocks_with_incumbent > 0 && f > 0.0) block_pass(P);
  recompute(ctx);
  if (hasLimit && f > 0.0) {
    vub_pass(P);
    if (!P.err) {
      int c = 0;
      (void)bnb_redcost_vub_rows(ctx, ctx->row_dual_est, P.g, f, &c);
      P.count += c;
    }
    for (int k = 0; k < ip.nIntCols && !P.err && !infeasible; ++k) {
      const int j = ip.intCols[k];
      const double up = ctx->up_score[j], dn = ctx->down_score[j];
      const double rc = std::fabs(up) > std::fabs(dn) ? up : dn;
      const int L0 = ip.intLower[k], U0 = ip.intUpper[k];
      if (L0 == U0) {
        P.metFixed = true;
        continue;
      }
      if (rc == 0.0 || (inBlock && ctx->col_tree && ctx->col_tree[j] != ctx->cur_tree + 1)) continue;
      const double range = static_cast<double>(U0) - L0;
      if (std::fabs(rc) * range > P.g) {
        if (!(ctx->prelevel_tree & 2u) || implied_step(P, k, j)) redcost_step(P, k, j, rc);
      }
      implications(P, j, L0, U0, k);
    }
  }
  if (!P.err && P.count > 0) recompute(ctx);
  if (!P.err && (mode == 1 || (mode >= 2 && P.count > 0)) && !inBlock) {
    int r = root_tighten(ctx, &P.err);
    if (!P.err && r < 0) infeasible = true;
    if (!P.err && !infeasible && ctx->saved_redcost_valid && ctx->saved_redcost) {
      const int r2 = bnb_redcost_fix_stored(ctx, ctx->saved_redcost_bound, ctx->saved_redcost, &P.err);
      if (r2 < 0) infeasible = true;
      else r += r2;
    }
    if (!P.err && !infeasible && f > 0.0 && hasLimit && ctx->root_redcost) {
      const int r3 = bnb_redcost_fix_rows(ctx, ctx->root_redcost, ctx->root_lp_objective, P.g, f, ctx->fwork,
                                          &P.err);
      if (r3 < 0) infeasible = true;
      else r += r3;
    }
    if (!infeasible) P.count += std::max(r, 0);
  }
  // The floating bounds of integer columns within their integer bounds.
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (ip.intUpper[k] < kIntMax) ctx->col_ub[j] = std::min(ctx->col_ub[j], static_cast<double>(ip.intUpper[k]));
    if (ip.intLower[k] > kIntMin) ctx->col_lb[j] = std::max(ctx->col_lb[j], static_cast<double>(ip.intLower[k]));
  }
  if (ctx->lastCutDepth != 0 && !blocks) root_point_distance(P);
  // Back to the node.  A node whose own changes now contradict the root bounds is left
  // to its relaxation, which finds it infeasible.
  if (cur != -1 && cur != root) {
    int conflict = -1;
    const int e = node_common_ancestor(root, cur, ctx, &conflict);
    if (e && !P.err) P.err = e;
    if (conflict != -1 && mode != 0 && curNodeCutOff) *curNodeCutOff = 1;
  }
  if (P.err) {
    *error = P.err;
    return 0;
  }
  return infeasible ? -1 : P.removed + P.count;
}

int bnb_stored_vector_fix(BnbContext *ctx, int *error) {
  *error = 0;
  if (!ctx->saved_redcost_valid || !ctx->saved_redcost || ctx->tree_count > 0) return 0;
  const int cur = ctx->cur_node, root = ctx->root_node;
  const bool move = cur != -1 && cur != root;
  if (move && (*error = node_common_ancestor(cur, root, ctx, nullptr)) != 0) return 0;
  const int r = bnb_redcost_fix_stored(ctx, ctx->saved_redcost_bound, ctx->saved_redcost, error);
  if (move) {
    const int e = node_common_ancestor(root, cur, ctx, nullptr);
    if (e && !*error) *error = e;
  }
  return *error ? 0 : std::max(r, 0);
}
