// Component decomposition at the branch-and-bound root: independent components are
// solved exactly where they are small, their columns fixed at the optimum, and either
// the whole problem is settled or one search tree per remaining component is set up.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "decomp/phase_mark.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Offers the point to the incumbent routine when it meets the rows, bounds and
// integrality (*accepted tells whether it did); returns the incumbent routine's status,
// or 2001 when the check itself ran out of memory (a point not checked is no verdict:
// taken as rejected, a settled problem would read as infeasible).
int offer_point(BnbContext *ctx, const double *x, double obj, bool *accepted = nullptr) {
  double primal = 0.0, integer = 0.0;
  int nerr = 0;
  const int checked = bnb_solution_violations(ctx, x, &primal, &integer, &nerr);
  if (accepted) *accepted = false;
  if (checked < 0) return KXERR_NOT_ENOUGH_MEMORY;
  const bool ok = checked == 1 && !nerr && primal <= std::max(10.0 * ctx->feas_tol, 1e-6) &&
                  integer <= std::max(ctx->int_tol, 1e-6);
  if (accepted) *accepted = ok;
  if (!ok) return 0;
  int status = 0;
  (void)bnb_new_solution(ctx, x, obj + ctx->work_model->dObjConst, -1, 1, 0, 0,
                         ctx->has_time_limit ? ctx->time_limit : -1.0, &status, 2);
  return status;
}

// Whether a solved component's point, with its integer columns rounded as they are
// fixed, still meets the component's rows (right-hand sides rhs with the fixed columns
// moved over).  The component's solve may leave a binary a hair above 0 on a big-M row of
// a set reformulation (x - 1e8 b <= 0 with b = 8e-10 carries x = 0.08): rounding b then
// leaves x past the row by far more than the tolerance, and the row-scaled test of the
// combined point no longer sees it.  Such a component is left to the search.
bool rounded_point_meets_rows(const BnbContext *ctx, const int *rows, int nRows, const int *label, int comp,
                              const double *x, const double *rhs) {
  const BbLpData &lp = ctx->lpdata;
  const int *colToInt = ctx->ipdata.colToInt;
  const double tol = std::max(10.0 * ctx->feas_tol, 1e-6);
  for (int p = 0; p < nRows; ++p) {
    const int i = rows[p];
    const int sense = lp.rowSense[i];
    if (sense == BB_SENSE_N) continue;
    double act = 0.0;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (j < 0 || j >= lp.nCols || label[j] != comp) continue;
      double v = x[j];
      if (colToInt && colToInt[j] >= 0) v = v >= -0.5 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
      act += e.value * v;
    }
    const double slack = tol * (1.0 + std::fabs(rhs[i]));
    if ((sense != BB_SENSE_G && act > rhs[i] + slack) || (sense != BB_SENSE_L && act < rhs[i] - slack))
      return false;
  }
  return true;
}

struct Stats {
  int cols = 0, cont = 0, bin = 0, gen = 0, rows = 0, setRows = 0;
  bool small = true;
  long long span = 0;
};

}  // namespace

// The decomposition-tree table: one tree per unsolved component with an integer column.
// Allocation failures leave no decomposition mode.
void dec_build_tree_table(BnbContext *ctx, const std::vector<int> &label,
                          const std::vector<int> &colStart, const std::vector<int> &colList,
                          const std::vector<char> &treeOf, int q) {
  const int n = ctx->lpdata.nCols;
  const double s = ctx->lpdata.objSign;
  double *real = nullptr;
  int *ints = nullptr;
  char *heaps = nullptr;
  if (mem_calloc_doubles(&real, static_cast<mem_count_t>(5 * q + 2 * n + 1), MEM_HERE) != 0 ||
      mem_calloc_ints(&ints, static_cast<mem_count_t>(3 * q + 2 * n + 1), MEM_HERE) != 0 ||
      mem_calloc_chars(&heaps, static_cast<mem_count_t>(sizeof(BnbNodeHeap)) * q, MEM_HERE) != 0) {
    mem_free(&real);
    mem_free(&ints);
    mem_free(&heaps);
    ctx->comp_count = ctx->comp_cont_count = 0;
    return;
  }
  mem_free(&ctx->col_tree);
  mem_free(&ctx->tree_fixed_val);
  mem_free(&ctx->tree_heaps);
  ctx->tree_fixed_val = real;
  ctx->tree_target = real + 2 * n;  // the column extra values sit between
  ctx->tree_bound = ctx->tree_target + q;
  ctx->tree_cutoff = ctx->tree_bound + q;
  ctx->col_tree = ints;
  ctx->tree_cols = ints + n;
  ctx->tree_ends = ints + 2 * n;
  ctx->tree_type = ctx->tree_ends + q;
  ctx->tree_heaps = reinterpret_cast<BnbNodeHeap *>(heaps);
  ctx->tree_count = q;
  ctx->cur_tree = -1;
  for (int j = 0; j < n; ++j) {
    ctx->col_tree[j] = -1;
    if (ctx->col_lb[j] == ctx->col_ub[j]) ctx->tree_fixed_val[j] = ctx->col_lb[j];
  }
  int t = 0, pos = 0;
  const int k = static_cast<int>(colStart.size()) - 1;
  for (int c = 0; c < k; ++c) {
    if (!treeOf[c]) continue;
    for (int p = colStart[c]; p < colStart[c + 1]; ++p) {
      const int j = colList[p];
      if (label[j] < 0) continue;
      ctx->col_tree[j] = t + 1;
      ctx->tree_cols[pos++] = j;
    }
    ctx->tree_ends[t] = pos;
    ctx->tree_type[t] = 0;
    ctx->tree_target[t] = s * 1e30;
    ctx->tree_bound[t] = -1e30;
    ctx->tree_cutoff[t] = 1e30;
    ++t;
  }
}

void dec_drop_tree_table(BnbContext *ctx) {
  if (ctx->tree_count <= 0 || !ctx->col_tree) return;
  const int n = ctx->lpdata.nCols;
  for (int j = 0; j < n; ++j)
    if (ctx->col_tree[j] > 0) ctx->col_tree[j] = 0;
  // The map lives in the integer block with the tree lists; the real block and the
  // heaps (never initialised) go.
  mem_free(&ctx->tree_fixed_val);
  mem_free(&ctx->tree_heaps);
  ctx->tree_cols = ctx->tree_ends = ctx->tree_type = nullptr;
  ctx->tree_target = ctx->tree_bound = ctx->tree_cutoff = nullptr;
  ctx->tree_count = 0;
  ctx->cur_tree = -1;
  ctx->comp_count = 0;
}

int dec_root_components(BnbContext *ctx, int *outcome, double timeLimit) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  double *lb = ctx->col_lb, *ub = ctx->col_ub;
  const KXmodel w = ctx->work_model;
  if (!lb || !ub || !w || ctx->solver_type == 1 || ctx->ipdata.nIntCols < 1) {
    *outcome = 1;
    return 0;
  }
  // 1. Crossing bounds: nothing is changed and the search goes on (it finds the
  // infeasibility itself).
  for (int j = 0; j < n; ++j)
    if (ub[j] + ctx->feas_tol < lb[j]) {
      *outcome = 1;
      return 0;
    }
  const int f = ctx->solver_type == 2 ? 10 : 1;
  const DecPhaseMark phase(w, 2);
  try {
    const size_t nx = static_cast<size_t>(std::max(n, w->nVars)) + 1;
    std::vector<double> x(nx, 0.0);
    std::vector<int> labels(static_cast<size_t>(2 * n + m + 1)), queue(static_cast<size_t>(2 * m + 1));
    const int k = ctx->is_nonlinear
                      ? 0
                      : dec_label_components(ctx, labels.data(), queue.data(), 2 * m, lb, ub, 1,
                                             nullptr, nullptr);
    // Whole-problem path: at most one component (or a nonlinear model).  The knapsack
    // reduction (up to four rows) and then the dynamic programme try the whole
    // problem; the special method's status is the outcome (0 settles the problem).
    if (k <= 1) {
      std::vector<double> lbW(nx), ubW(nx), rhs(static_cast<size_t>(m) + 1), c(nx);
      if (!dec_reduced_rhs_bounds(ctx, rhs.data(), lbW.data(), ubW.data(), c.data())) {
        *outcome = 3;
        return KXERR_NOT_ENOUGH_MEMORY;
      }
      // A point that fails the model's own check settles nothing: nothing is fixed on
      // this path, so the search goes on and proves the optimum itself.
      double obj = 0.0;
      bool accepted = false;
      if (m <= 4) {
        const int rc = dec_solve_component_knapsack(ctx, rhs.data(), lbW.data(), ubW.data(), c.data(),
                                                    x.data(), &obj, f, outcome, timeLimit);
        if (rc) return rc;
        if (*outcome == 0) {
          const int st = offer_point(ctx, x.data(), obj, &accepted);
          if (accepted || st) return st;
        }
      }
      const int rc = dec_solve_component_dp(ctx, lbW.data(), ubW.data(), rhs.data(), c.data(), x.data(),
                                            &obj, f, outcome, timeLimit);
      if (*outcome == 0 && rc == 0) {
        const int st = offer_point(ctx, x.data(), obj, &accepted);
        if (accepted || st) return st;
      }
      if (*outcome == 0) *outcome = 1;
      return rc;
    }
    // Component path.
    std::vector<double> lbL(static_cast<size_t>(n) + 1, 0.0), ubL(static_cast<size_t>(n) + 1, 0.0),
        rhsA(static_cast<size_t>(m) + 1), rhsW(static_cast<size_t>(m) + 1, 0.0), c(nx);
    if (!dec_reduced_rhs(ctx, rhsA.data(), lb, ub, c.data())) {
      *outcome = 3;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    std::vector<int> label(labels.begin(), labels.begin() + n + m);
    std::vector<int> colStart(static_cast<size_t>(k) + 1, 0), colList(static_cast<size_t>(n)),
        rowStart(static_cast<size_t>(k) + 1, 0), rowList(static_cast<size_t>(m)),
        rowMark(static_cast<size_t>(m) + 1, 0);
    for (int j = 0; j < n; ++j)
      if (label[j] > 0) ++colStart[label[j]];
    for (int i = 0; i < m; ++i)
      if (label[n + i] > 0) ++rowStart[label[n + i]];
    for (int t = 0; t < k; ++t) {
      colStart[t + 1] += colStart[t];
      rowStart[t + 1] += rowStart[t];
    }
    {
      std::vector<int> cp(colStart.begin(), colStart.end() - 1), rp(rowStart.begin(), rowStart.end() - 1);
      for (int j = 0; j < n; ++j)
        if (label[j] > 0) colList[cp[label[j] - 1]++] = j;
      for (int i = 0; i < m; ++i)
        if (label[n + i] > 0) rowList[rp[label[n + i] - 1]++] = i;
    }
    const int *colToInt = ctx->ipdata.colToInt;
    auto isInt = [&](int j) { return colToInt && colToInt[j] >= 0; };
    int solved = 0, loopErr = 0, enumerations = 0;
    bool infeasible = false, endedEarly = false;
    ctx->comp_count = ctx->comp_cont_count = 0;
    std::vector<char> treeOf(static_cast<size_t>(k), 0);
    std::vector<int> fixCols;
    std::vector<double> fixVals;
    for (int comp = 0; comp < k && !endedEarly; ++comp) {
      Stats st;
      for (int p = colStart[comp]; p < colStart[comp + 1]; ++p) {
        const int j = colList[p];
        ++st.cols;
        if (!isInt(j)) {
          ++st.cont;
        } else if (lb[j] == 0.0 && ub[j] == 1.0) {
          ++st.bin;
        } else {
          ++st.gen;
          if (lb[j] < 0.0 || ub[j] > 100.0) st.small = false;
          else st.span += static_cast<long long>(ub[j] - lb[j]);
        }
      }
      st.rows = rowStart[comp + 1] - rowStart[comp];
      for (int p = rowStart[comp]; p < rowStart[comp + 1]; ++p) {
        const int cls = lp.rowClass[rowList[p]];
        if (cls == 3 || cls == 15) ++st.setRows;
      }
      bool isSolved = false, viaSubModel = false;
      if (st.cont == st.cols) {
        // No method applies to a purely continuous component.
      } else if (((st.gen <= 1 && st.bin <= 15) || (st.cols - st.cont <= 5 && st.rows <= 5) ||
                  (st.small && st.span + st.bin <= 15)) &&
                 st.cont <= 1000 && (ctx->caller_model || st.cont == 0)) {
        viaSubModel = true;
        int result = 0;
        const int rc = dec_solve_component_mip(ctx, comp + 1, colStart.data() + comp, colList.data(),
                                               label.data(), lb, ub, x.data(), &result, rowMark.data());
        if (rc) {
          loopErr = rc;
          endedEarly = true;
        } else if (result == -1) {
          infeasible = true;
          endedEarly = true;
        } else {
          isSolved = result == 1;
        }
      } else {
        for (int p = colStart[comp]; p < colStart[comp + 1]; ++p) {
          const int j = colList[p];
          lbL[j] = lb[j];
          ubL[j] = ub[j];
        }
        for (int p = rowStart[comp]; p < rowStart[comp + 1]; ++p) rhsW[rowList[p]] = rhsA[rowList[p]];
        // rhsW is zero outside the component, where every column is fixed at zero.
        int status = 1;
        double obj = 0.0;
        if (st.rows <= 4) {
          const int rc = dec_solve_component_knapsack(ctx, rhsW.data(), lbL.data(), ubL.data(), c.data(),
                                                      x.data(), &obj, f, &status, timeLimit);
          if (rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
            loopErr = rc;
            endedEarly = true;
          } else if (rc == 0 && status == 0) {
            isSolved = true;
          }
        }
        if (!endedEarly && !isSolved) {
          status = 1;
          const int rc = dec_solve_component_dp(ctx, lbL.data(), ubL.data(), rhsW.data(), c.data(), x.data(),
                                                &obj, f, &status, timeLimit);
          if (rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
            loopErr = rc;
            endedEarly = true;
          } else if (status == 0 && rc == 0) {
            isSolved = true;
          }
        }
        // Complete enumeration of the binaries, for at most one other column.
        if (!endedEarly && !isSolved && st.gen + st.cont <= 1 &&
            (st.bin <= 15 || (st.bin == st.cols && st.bin <= 100 && st.setRows >= st.rows / 2)) &&
            enumerations <= 100) {
          ++enumerations;
          int done = 0;
          const int rc = dec_enumerate_component(ctx, colList.data() + colStart[comp], st.cols,
                                                 rowList.data() + rowStart[comp], st.rows, st.bin, rhsW.data(),
                                                 lbL.data(), ubL.data(), x.data(), &done);
          if (rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
            loopErr = rc;
            endedEarly = true;
          } else {
            isSolved = done != 0;
          }
        }
        for (int p = colStart[comp]; p < colStart[comp + 1]; ++p) lbL[colList[p]] = ubL[colList[p]] = 0.0;
        for (int p = rowStart[comp]; p < rowStart[comp + 1]; ++p) rhsW[rowList[p]] = 0.0;
      }
      (void)viaSubModel;
      if (endedEarly) break;
      if (isSolved && !rounded_point_meets_rows(ctx, rowList.data() + rowStart[comp], st.rows, label.data(), comp + 1,
                                                x.data(), rhsA.data()))
        isSolved = false;
      if (isSolved) {
        ++solved;
        fixCols.clear();
        fixVals.clear();
        for (int p = colStart[comp]; p < colStart[comp + 1]; ++p) {
          const int j = colList[p];
          double v = x[j];
          label[j] = -1 - label[j];
          if (isInt(j)) {
            const double r = v >= -0.5 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
            const int slot = colToInt[j];
            if (ctx->ipdata.intLower && ctx->ipdata.intUpper) {
              if (ctx->ipdata.intLower[slot] != ctx->ipdata.intUpper[slot]) ctx->fixed_int_count += 1;
              ctx->ipdata.intLower[slot] = ctx->ipdata.intUpper[slot] = static_cast<int>(r);
            }
            v = r;
          }
          lb[j] = ub[j] = v;
          fixCols.push_back(j);
          fixVals.push_back(x[j]);
        }
        if (!fixCols.empty()) {
          const int nf = static_cast<int>(fixCols.size());
          (void)node_modify_lower_bounds(ctx, nf, fixCols.data(), fixVals.data());
          (void)node_modify_upper_bounds(ctx, nf, fixCols.data(), fixVals.data());
        }
        if (ctx->caller_model) {
          const char t = 'N';
          for (int p = rowStart[comp]; p < rowStart[comp + 1]; ++p) {
            int i = rowList[p];
            ctx->lpdata.rowSense[i] = BB_SENSE_N;
            (void)KXmodifyConstraintType(w, 1, &i, &t);
          }
        }
      } else {
        ++ctx->comp_count;
        if (st.cont == st.cols) ++ctx->comp_cont_count;
        else treeOf[comp] = 1;
      }
    }
    // 6. Settled, or the search goes on without trees.
    const int u = ctx->comp_count;
    if (endedEarly || u < 2 || solved == k || infeasible) {
      ctx->comp_count = ctx->comp_cont_count = 0;
      if (infeasible) {
        *outcome = 0;
      } else if (!endedEarly && solved == k) {
        *outcome = 0;
        double obj = 0.0;
        for (int j = 0; j < n; ++j) {
          x[j] = lb[j];
          obj += c[j] * x[j];
        }
        return offer_point(ctx, x.data(), obj);
      } else {
        *outcome = 1;
      }
      return loopErr;
    }
    // 7. The remaining components: one search tree per component with an integer
    // column when there are at least two of them, else the map of the columns of no
    // tree alone.
    *outcome = 1;
    int q = 0;
    for (int comp = 0; comp < k; ++comp) q += treeOf[comp] ? 1 : 0;
    if (q >= 2) {
      dec_build_tree_table(ctx, label, colStart, colList, treeOf, q);
      return 0;
    }
    int *map = nullptr;
    if (mem_calloc_ints(&map, static_cast<mem_count_t>(n) + 1, MEM_HERE) != 0) {
      ctx->comp_count = ctx->comp_cont_count = 0;
      return 0;
    }
    mem_free(&ctx->col_tree);
    ctx->col_tree = map;
    ctx->cur_tree = -1;
    ctx->tree_count = 0;
    ctx->comp_count = 0;
    for (int comp = 0; comp < k; ++comp) {
      if (treeOf[comp]) continue;
      for (int p = colStart[comp]; p < colStart[comp + 1]; ++p) map[colList[p]] = -1;
    }
    for (int j = 0; j < n; ++j)
      if (lb[j] == ub[j]) map[j] = -1;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
