// The interior-point layer's simplex optimizers behind the external-solver record: the
// model lives in a layer task between solves, edits are passed on to that task, and
// the final basis is factored for solves with the basis.
#include "driver/ipm/mosek_simplex.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <thread>
#include <vector>

#include "driver/ext_solver.h"
#include "driver/ipm/bridge.h"
#include "driver/ipm/mosek_simplex_ops.h"
#include "env/env.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/row_infinity.h"
#include "runtime/mem.h"

using namespace msksim;

namespace {

// Provides the callbacks through which the external-solver record drives the layer's simplex
// optimizers. opt_install_mosek_simplex registers them with one MskSolverData;
// opt_msksim_create_task then makes a MskSimplexTask that holds the layer task and work arrays.
// opt_msksim_load_data fills the task and sizes the arrays, which later edits reuse as scratch
// space, so their contents do not last from one call to the next. Most layer responses pass
// through a Rule, whose result the callback returns. nBasisStale is raised when the basis or its
// matrix may have changed, so that an old factorization is not used for solves.
constexpr double kInf = 1e30;

// The layer takes 1e30 for a finite bound: a row whose right-hand side at the model's
// infinity inf bounds nothing ('L' at inf, 'G' at -inf) goes to it as a free row.  A row
// that no finite point meets keeps its bounds; the solve gives its verdict without the
// layer.
void row_bounds(char type, double b, double inf, int *key, double *lo, double *up) {
  // The type sets key and bounds first, then an infinite right-hand side overrides them. With a
  // model infinity of 1e20, an 'L' row at 1e20 first gets key 1 and upper bound 1e20, then key 3
  // and the bounds -1e30 and 1e30.
  opt_mosek_row_bounds(type, b, key, lo, up);
  if (mdl_rhs_at_infinity(type, b, inf) > 0) *key = 3, *lo = -kInf, *up = kInf;
}

// Frees the record alone. The layer environment in it was borrowed from the KXenv at installation
// and is not deleted here.
void opt_msksim_release_solver(void **solverData) {
  if (!solverData) return;
  char *p = static_cast<char *>(*solverData);
  mem_free(&p);
  *solverData = nullptr;
}

// When the layer fails to make the task, the record is still returned along with the error, and
// the caller has to pass it to opt_msksim_release_task.
void *opt_msksim_create_task(KXmodel model, void *solverData, int *error) {
  *error = 0;
  char *raw = nullptr;
  // The record is raw zeroed memory, no constructor runs. Its pointers start out null and its
  // capacities 0, which the release and the first load rely on.
  if (mem_calloc_chars(&raw, sizeof(MskSimplexTask), __FILE__, __LINE__) != 0) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  MskSimplexTask *t = reinterpret_cast<MskSimplexTask *>(raw);
  t->nBasisStale = 1;
  int nv = 0, nc = 0;
  (void)KXgetDimensions(model, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr);
  MskSolverData *sd = static_cast<MskSolverData *>(solverData);
  Rule rule{model};
  // A failed response without a mapping leaves rule.result at 0, so KXERR_INTERNAL_ERROR stands in
  // for it; otherwise the failure would look like success.
  if (!rule.go(MSK_maketask(sd ? sd->mskEnv : nullptr, nc, nv, &t->mskTask)))
    *error = rule.result ? rule.result : KXERR_INTERNAL_ERROR;
  if (t->mskTask) (void)MSK_puttaskname(t->mskTask, "kavorapi");
  if (*error == 0) {
    (void)MSK_putnaintparam(t->mskTask, "MSK_IPAR_SIM_HOTSTART", 2);
    (void)MSK_putnaintparam(t->mskTask, "MSK_IPAR_BASIS_SOLVE_USE_PLUS_ONE", 1);
  }
  return t;
}

// The layer task goes first, while the record that serves as its callback handle still exists. The
// arrays follow and the record last, because it holds their pointers.
void opt_msksim_release_task(void **data, ExtSolverRecord *) {
  if (!data || !*data) return;
  MskSimplexTask *t = rec(*data);
  if (t->mskTask) MSK_deletetask(&t->mskTask);
  mem_free(&t->paiBasisHead);
  mem_free(&t->padWork);
  mem_free(&t->paiWork);
  char *raw = reinterpret_cast<char *>(t);
  mem_free(&raw);
  *data = nullptr;
}

// Replaces the whole model in the task. The work arrays are sized here for the new dimensions, and
// the flags of the last solve are cleared.
int opt_msksim_load_data(KXmodel model, void *data, int nCons, int nVars, int objSense,
                         double objConst, const double *c, const double *rhs,
                         const char *rowTypes, int, const int *colBeg, const int *colLen,
                         const double *values, const int *rowIndex, const double *lower,
                         const double *upper) {
  if (!model || !data) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  // Capacities drop to 0 before the new allocations. If one of these fails, later edits find no
  // room in the arrays and go to the layer entry by entry instead of writing past the end.
  mem_free(&t->paiWork);
  mem_free(&t->padWork);
  t->nIWorkCap = t->nWorkCap = 0;
  t->nBasisStale = 1;
  t->nCutoffHit = 0;
  t->nNoPoint = 0;
  // Room for two bounds per row, or one value per column if that is more, plus nVars. 10 rows and
  // 4 columns give max(20, 4) + 4 = 24.
  const int wcap = std::max(2 * nCons, nVars) + nVars;
  int *end = nullptr;
  if (mem_malloc_ints(&t->paiWork, nVars + nCons + 1, __FILE__, __LINE__) != 0 ||
      mem_malloc_ints(&end, nVars + 1, __FILE__, __LINE__) != 0 ||
      mem_malloc_doubles(&t->padWork, wcap + 1, __FILE__, __LINE__) != 0) {
    mem_free(&end);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  t->nIWorkCap = nCons + nVars;
  t->nWorkCap = wcap;
  // Here the column keys come first and the row keys after them; opt_msksim_load_basis lays the
  // same array out the other way round.
  int *ckeys = t->paiWork, *rkeys = t->paiWork + nVars;
  double *rlo = t->padWork, *rup = t->padWork + nCons;
  // The layer takes 1e30 for the infinity: column bounds at or beyond the model's
  // infinity go to it at 1e30.
  std::vector<double> lo, up;
  // The vectors may throw. The exception is caught here so that end is freed and the caller gets
  // an error code.
  try {
    lo.assign(lower, lower + nVars);
    up.assign(upper, upper + nVars);
  } catch (const std::bad_alloc &) {
    mem_free(&end);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Folding comes before the keys are chosen, as opt_mosek_bound_key knows 1e30 alone as infinite.
  // With a model infinity of 1e20, bounds (0, 1e20) become (0, 1e30) and get key 0; unfolded they
  // would get 4, a finite range.
  mdl_fold_col_bounds(model, nVars, lo.data(), up.data());
  for (int j = 0; j < nVars; ++j) {
    // The layer wants the position one past the last entry of a column, so columns may have gaps
    // between them: start 5 and length 3 give 8.
    end[j] = colBeg[j] + colLen[j];
    ckeys[j] = opt_mosek_bound_key(lo[j], up[j]);
  }
  const double inf = mdl_numeric_infinity(model);
  for (int i = 0; i < nCons; ++i)
    row_bounds(rowTypes[i], rhs[i], inf, &rkeys[i], &rlo[i], &rup[i]);
  Rule rule{model};
  // Rows and columns are passed twice, as space to reserve and as actual size. The objective sense
  // follows once the data are accepted: -1 is sent as 2, any other value as 1.
  if (rule.go(MSK_inputdata(t->mskTask, nCons, nVars, nCons, nVars, c, objConst, colBeg, end,
                            rowIndex, values, rkeys, rlo, rup, ckeys, lo.data(), up.data())))
    (void)rule.go(MSK_putobjsense(t->mskTask, objSense == -1 ? 2 : 1));
  mem_free(&end);
  return rule.result;
}

// Lists of more than two columns go in blocks that rewrite both bounds; short lists, or ones the
// work arrays cannot hold, change one side at a time.
int set_bounds(KXmodel model, void *data, int n, const int *cols, const double *vals, bool low) {
  if (!model || !data || !rec(data)->mskTask) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  if (!low) t->nCutoffHit = 0;
  Rule rule{model};
  const int nv = model->nVars;
  const double inf = mdl_numeric_infinity(model);
  // A block is no longer than nVars, which the arrays were sized for. A list of 25 entries on 10
  // columns goes as 10, 10 and 5.
  const int blk = std::min(n, nv);
  if (n > 2 && blk <= t->nIWorkCap && blk <= t->nWorkCap && blk > 0) {
    std::vector<double> lo(static_cast<size_t>(blk)), up(static_cast<size_t>(blk));
    for (int s = 0; s < n; s += blk) {
      const int k = std::min(blk, n - s);
      for (int q = 0; q < k; ++q) {
        const int j = cols[s + q];
        // MSK_putboundlist replaces both bounds of a column, so the side that is not edited is
        // read from the model and has to be current there.
        const double other = low ? mdl_col_upper(model, j) : mdl_col_lower(model, j);
        const double v =
            low ? mdl_lower_bound(vals[s + q], inf) : mdl_upper_bound(vals[s + q], inf);
        lo[q] = low ? v : other;
        up[q] = low ? other : v;
        t->paiWork[q] = opt_mosek_bound_key(lo[q], up[q]);
      }
      if (!rule.go(MSK_putboundlist(t->mskTask, 0, k, cols + s, t->paiWork, lo.data(), up.data())))
        return rule.result;
    }
    return rule.result;
  }
  for (int q = 0; q < n; ++q) {
    const double v = low ? mdl_lower_bound(vals[q], inf) : mdl_upper_bound(vals[q], inf);
    const bool finite = low ? v > -kInf : v < kInf;
    // MSK_chgbound touches one side and leaves the other alone. An infinite value is sent with the
    // finite flag at 0, which removes that bound.
    if (!rule.go(MSK_chgbound(t->mskTask, 0, cols[q], low ? 1 : 0, finite ? 1 : 0,
                              finite ? v : (low ? -kInf : kInf))))
      return rule.result;
  }
  return rule.result;
}

int opt_msksim_set_lower_bounds(KXmodel model, void *data, int n, const int *c, const double *v) {
  return set_bounds(model, data, n, c, v, true);
}

int opt_msksim_set_upper_bounds(KXmodel model, void *data, int n, const int *c, const double *v) {
  return set_bounds(model, data, n, c, v, false);
}

// Type and right-hand side together make a row's bounds, so a change of either rewrites both. A
// null vals or types means that part is taken from the model.
int set_rows(KXmodel model, void *data, int n, const int *rows, const double *vals,
             const char *types) {
  if (!model || !data || !rec(data)->mskTask) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 1) return 0;
  MskSimplexTask *t = rec(data);
  Rule rule{model};
  const int blk = std::min(n, model->nCons);
  auto bounds = [&](int q, int *k, double *lo, double *up) {
    const int i = rows[q];
    const char ty = types ? types[q] : model->pachConTypes[i];
    const double b = vals ? vals[q] : model->padB[i];
    row_bounds(ty, b, mdl_numeric_infinity(model), k, lo, up);
  };
  // padWork holds the lower bounds of a block in its first half and the upper bounds from index
  // blk on, hence 2 * blk. With blk = 6 the upper bounds start at padWork[6].
  if (blk > 0 && blk <= t->nIWorkCap && 2 * blk <= t->nWorkCap) {
    for (int s = 0; s < n; s += blk) {
      const int k = std::min(blk, n - s);
      for (int q = 0; q < k; ++q)
        bounds(s + q, &t->paiWork[q], &t->padWork[q], &t->padWork[blk + q]);
      if (!rule.go(MSK_putboundlist(t->mskTask, 1, k, rows + s, t->paiWork, t->padWork,
                                    t->padWork + blk)))
        return rule.result;
    }
    return rule.result;
  }
  for (int q = 0; q < n; ++q) {
    int k;
    double lo, up;
    bounds(q, &k, &lo, &up);
    if (!rule.go(MSK_putbound(t->mskTask, 1, rows[q], k, lo, up))) return rule.result;
  }
  return rule.result;
}

int opt_msksim_set_rhs(KXmodel model, void *data, int n, const int *rows, const double *v) {
  return set_rows(model, data, n, rows, v, nullptr);
}

int opt_msksim_set_row_types(KXmodel model, void *data, int n, const int *rows, const char *ty) {
  return set_rows(model, data, n, rows, nullptr, ty);
}

// Null vals means that the listed entries become zero, which is how coefficients are deleted.
int column_coefs(KXmodel model, void *data, int j, int n, const int *rows, const double *vals) {
  if (!model || !data) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  Rule rule{model};
  int def = 0;
  (void)MSK_solutiondef(t->mskTask, 1, &def);
  // A basic column (status 1) is part of the basis matrix, so changing its coefficients outdates
  // the factorization. A nonbasic column leaves it valid. Without a basic solution there is no
  // status to ask for.
  if (def) {
    int sk = 0;
    if (!rule.go(MSK_getsolutioni(t->mskTask, 0, j, 1, &sk, nullptr, nullptr, nullptr, nullptr)))
      return rule.result;
    if (sk == 1) t->nBasisStale = 1;
  }
  const bool zeros = vals == nullptr;
  // padWork is needed for the zeros alone, so its capacity counts just in that case.
  if (n == 1 || n > t->nIWorkCap || (zeros && n > t->nWorkCap)) {
    for (int k = 0; k < n; ++k)
      if (!rule.go(MSK_putaij(t->mskTask, rows[k], j, zeros ? 0.0 : vals[k]))) return rule.result;
    return rule.result;
  }
  // The layer takes triplets of row, column and value, so the column index is repeated for every
  // entry.
  for (int k = 0; k < n; ++k) t->paiWork[k] = j;
  if (zeros)
    for (int k = 0; k < n; ++k) t->padWork[k] = 0.0;
  (void)rule.go(MSK_putaijlist(t->mskTask, n, rows, t->paiWork, zeros ? t->padWork : vals));
  return rule.result;
}

int opt_msksim_set_column_coefs(KXmodel model, void *data, int j, int n, const int *rows,
                                const double *vals) {
  // Null values are refused here, because column_coefs would take them as a request to zero the
  // entries.
  if (!vals && n > 0) return KXERR_ILLEGAL_NULL_POINTER;
  return column_coefs(model, data, j, n, rows, vals);
}

int opt_msksim_delete_column_coefs(KXmodel model, void *data, int j, int n, const int *rows) {
  return column_coefs(model, data, j, n, rows, nullptr);
}

// Costs are not part of the basis matrix, so nBasisStale stays as it is.
int opt_msksim_set_costs(KXmodel model, void *data, int n, const int *cols, const double *vals) {
  if (!data) return KXERR_ILLEGAL_NULL_POINTER;
  Rule rule{model};
  (void)rule.go(MSK_putclist(rec(data)->mskTask, n, cols, vals));
  return rule.result;
}

int opt_msksim_set_obj_const(KXmodel model, void *data, double value) {
  if (!data) return KXERR_ILLEGAL_NULL_POINTER;
  Rule rule{model};
  (void)rule.go(MSK_putcfix(rec(data)->mskTask, value));
  return rule.result;
}

int opt_msksim_load_basis(KXmodel model, void *data, const int *cs, const int *rs) {
  if (!model || !data) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  const int nc = model->nCons, nv = model->nVars;
  // The array may be too small or absent, so it is grown to hold a status for every row and
  // column.
  if (!grow_ints(t, nc + nv)) return KXERR_NOT_ENOUGH_MEMORY;
  t->nBasisStale = 1;
  t->nLastResponse = 0;
  t->nCutoffHit = 0;
  int *rk = t->paiWork, *ck = t->paiWork + nc;
  for (int j = 0; j < nv; ++j) {
    const int b = cs[j];
    // The key starts as free (3) in case the layer's answer does not set it, because the response
    // is ignored.
    int bk = 3;
    (void)MSK_getbound(t->mskTask, 0, j, &bk, nullptr, nullptr);
    // A nonbasic column with equal bounds is given as fixed (5), whichever bound its status names:
    // -2 gives 5 on a fixed column and 4 on others.
    ck[j] = b >= 0 ? 1 : bk == 2 ? 5 : b == -2 ? 4 : (b == -3 || b == -4) ? 2 : 3;
  }
  for (int i = 0; i < nc; ++i) {
    const int r = rs[i];
    const char ty = model->pachConTypes[i];
    // A row that bounds nothing is free in the layer, like an 'N' row.
    const bool free = ty == 'N' || mdl_row_at_infinity(model, i) > 0;
    // Basic is tested first, so a free row that is basic stays basic. A nonbasic free row has no
    // bound to sit at and becomes 2, even if its type is 'L' or 'G'.
    rk[i] = r >= 0 ? 1 : (r == -3 || r == -4 || free) ? 2 : ty == 'E' ? 5 : ty == 'L' ? 4 : 3;
  }
  Rule rule{model};
  int r = MSK_putsolution(t->mskTask, 1, rk, ck, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr);
  // Hot start is set again once the basis is accepted, since KX_IPARAM_SOLVER_RESTART may have
  // turned it off and the basis would then be ignored.
  if (r == 0) r = MSK_putnaintparam(t->mskTask, "MSK_IPAR_SIM_HOTSTART", 2);
  (void)rule.go(r);
  return rule.result;
}

// Parameters without a counterpart here are accepted silently with 0, as is a null record.
int opt_msksim_set_int_param(KXmodel model, void *data, int id, int v) {
  if (!data) return 0;
  MskSimplexTask *t = rec(data);
  MSKtask_t k = t->mskTask;
  int r = 0;
  switch (id) {
    case KX_IPARAM_OBJSENSE: r = MSK_putobjsense(k, v == -1 ? 2 : 1); break;
    case KX_IPARAM_LP_SCALE:
      r = MSK_putnaintparam(k, "MSK_IPAR_SIM_SCALING", v <= 0 ? 1 : v == 1 ? 0 : 2);
      break;
    case KX_IPARAM_LP_ITRLMT:
      // A negative limit stands for no limit and is sent as a number close to the largest int.
      r = MSK_putnaintparam(k, "MSK_IPAR_SIM_MAX_ITERATIONS", v < 0 ? 2147483645 : v);
      break;
    case KX_IPARAM_SPLEX_PPRICING:
      // The default is set first and then replaced for the values that have a rule of their own;
      // any other v keeps it.
      r = MSK_putnaintparam(k, "MSK_IPAR_SIM_PRIMAL_SELECTION", 0);
      if (v == 0) r = MSK_putnaintparam(k, "MSK_IPAR_SIM_PRIMAL_SELECTION", 5);
      else if (v == 1) r = MSK_putnaintparam(k, "MSK_IPAR_SIM_PRIMAL_SELECTION", 3);
      break;
    case KX_IPARAM_PROB_TO_SOLVE:
      r = MSK_putnaintparam(k, "MSK_IPAR_SIM_SOLVE_FORM", (v == 1 || v == 2) ? v : 0);
      break;
    case KX_IPARAM_LP_PRINTLEVEL:
      (void)MSK_putnaintparam(k, "MSK_IPAR_LOG_INTPNT", v > 0 ? 10 : 0);
      (void)MSK_putnaintparam(k, "MSK_IPAR_LOG_BI", v > 0 ? 10 : 0);
      (void)MSK_putnaintparam(k, "MSK_IPAR_LOG_SIM", v > 0 ? 10 : 0);
      return 0;
    case KX_IPARAM_SPLEX_DPRICING:
      r = MSK_putnaintparam(k, "MSK_IPAR_SIM_DUAL_SELECTION", 0);
      if (v == 0) r = MSK_putnaintparam(k, "MSK_IPAR_SIM_DUAL_SELECTION", 2);
      else if (v == 2) r = MSK_putnaintparam(k, "MSK_IPAR_SIM_DUAL_SELECTION", 4);
      break;
    // The level is a bit mask. 80 = 16 + 64 turns on both the eliminator and the linear dependency
    // check; 1 turns presolve on with both off.
    case KX_IPARAM_LP_PRELEVEL:
      if (v == 0) {
        r = MSK_putnaintparam(k, "MSK_IPAR_PRESOLVE_USE", 0);
      } else {
        (void)MSK_putnaintparam(k, "MSK_IPAR_PRESOLVE_USE", 1);
        (void)MSK_putnaintparam(k, "MSK_IPAR_PRESOLVE_ELIMINATOR_USE", (v & 16) ? 1 : 0);
        r = MSK_putnaintparam(k, "MSK_IPAR_PRESOLVE_LINDEP_USE", (v & 64) ? 1 : 0);
      }
      break;
    case KX_IPARAM_SOLVER_TIMLMT:
      r = MSK_putnadouparam(k, "MSK_DPAR_OPTIMIZER_MAX_TIME", static_cast<double>(v));
      break;
    case KX_IPARAM_SOLVER_RESTART:
      r = MSK_putnaintparam(k, "MSK_IPAR_SIM_HOTSTART", v > 0 ? 0 : 2);
      break;
    // Zero opens both cuts. A nonzero value does nothing here, as the cut itself comes through
    // KX_DPARAM_SOLVER_CUTOFFVAL.
    case KX_IPARAM_SOLVER_USECUTOFFVAL:
      if (v == 0) {
        (void)MSK_putnadouparam(k, "MSK_DPAR_LOWER_OBJ_CUT", -1e30);
        r = MSK_putnadouparam(k, "MSK_DPAR_UPPER_OBJ_CUT", 1e30);
      }
      break;
    // Kept in the record and read by opt_msksim_optimize, which picks the optimizer at solve time.
    case KX_IPARAM_SOLVER_CONCURRENT_OPTMODE: t->nConcurrentMode = v; return 0;
    default: return 0;
  }
  Rule rule{model};
  (void)rule.go(r);
  return rule.result;
}

int opt_msksim_set_dou_param(KXmodel model, void *data, int id, double d) {
  if (!data) return 0;
  MSKtask_t k = rec(data)->mskTask;
  int r = 0;
  switch (id) {
    case KX_DPARAM_CALLBACKFREQ: r = MSK_putnadouparam(k, "MSK_DPAR_CALLBACK_FREQ", d); break;
    // The sense picks the side that gets the cut, and the other side is opened so that no cut from
    // an earlier sense remains. Minimizing with d = 40 gives a lower cut of 40 and an upper one of
    // 1e30. A sense changed later does not move the cut.
    case KX_DPARAM_SOLVER_CUTOFFVAL: {
      int sense = 1;
      (void)KXgetModelIntParameter(model, KX_IPARAM_OBJSENSE, &sense);
      if (sense == -1) {
        (void)MSK_putnadouparam(k, "MSK_DPAR_UPPER_OBJ_CUT", d);
        r = MSK_putnadouparam(k, "MSK_DPAR_LOWER_OBJ_CUT", -1e30);
      } else {
        (void)MSK_putnadouparam(k, "MSK_DPAR_LOWER_OBJ_CUT", d);
        r = MSK_putnadouparam(k, "MSK_DPAR_UPPER_OBJ_CUT", 1e30);
      }
      break;
    }
    // The basis tolerance is kept at 1e-9 or more and presolve works ten times tighter: d = 1e-6
    // gives 1e-6 and 1e-7, d = 1e-10 gives 1e-9 and 1e-11.
    case KX_DPARAM_SOLVER_FEASTOL:
      (void)MSK_putnadouparam(k, "MSK_DPAR_BASIS_TOL_X", std::max(d, 1e-9));
      r = MSK_putnadouparam(k, "MSK_DPAR_PRESOLVE_TOL_X", std::max(d / 10.0, 1e-14));
      break;
    case KX_DPARAM_SOLVER_OPTTOL:
      (void)MSK_putnadouparam(k, "MSK_DPAR_BASIS_TOL_S", std::max(d, 1e-9));
      r = MSK_putnadouparam(k, "MSK_DPAR_PRESOLVE_TOL_S", std::max(d / 10.0, 1e-16));
      break;
    case KX_DPARAM_SOLVER_TIMLMT: r = MSK_putnadouparam(k, "MSK_DPAR_OPTIMIZER_MAX_TIME", d); break;
    default: return 0;
  }
  Rule rule{model};
  (void)rule.go(r);
  return rule.result;
}

int opt_msksim_optimize(KXmodel model, void *data, int method, int *) {
  if (!data) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  t->nCutoffHit = 0;
  t->nNoPoint = 0;
  // No finite point meets such a row, so the layer is not called. nNoPoint carries the verdict,
  // and the return value 0 says just that the call went well.
  if (opt_mosek_row_never_met(model)) {
    t->nNoPoint = 1;
    t->nBasisStale = 1;
    t->nLastResponse = 0;
    return 0;
  }
  const int code = method == KX_METHOD_PRIMAL_SIMPLEX ? 4 : method == KX_METHOD_DUAL_SIMPLEX ? 5 : 7;
  Rule rule{model};
  const int M = t->nConcurrentMode;
  // hardware_concurrency may return 0 when the count is unknown. Mode 1 then runs a single
  // optimizer, while mode 2 and above run concurrently anyway.
  const int p = (M >= 1) ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
  // On 8 threads mode 1 starts 2 optimizers and mode 2 starts 3; on 2 threads both start 2.
  if (M >= 2 || (M == 1 && p >= 2)) {
    if (!rule.go(MSK_putnaintparam(t->mskTask, "MSK_IPAR_OPTIMIZER", 10))) return rule.result;
    if (!rule.go(MSK_putnaintparam(t->mskTask, "MSK_IPAR_CONCURRENT_NUM_OPTIMIZERS",
                                   (M >= 2 && p >= 3) ? 3 : 2)))
      return rule.result;
  } else if (!rule.go(MSK_putnaintparam(t->mskTask, "MSK_IPAR_OPTIMIZER", code))) {
    return rule.result;
  }
  const int r = MSK_optimize(t->mskTask);
  // Raised before the response is looked at, because a solve that stopped early may have moved the
  // basis too.
  t->nBasisStale = 1;
  // Reaching the objective cut is an expected end, not an error: nCutoffHit records it and the
  // stored response is cleared.
  if (r == 4002) {
    t->nLastResponse = 0;
    t->nCutoffHit = 1;
    return rule.result;
  }
  // The raw response is kept, since the mapped error is 0 for codes without a mapping.
  t->nLastResponse = r;
  (void)rule.go(r);
  return rule.result;
}

// Codes in neither list count as primal simplex. What the host's function returns goes back to the
// layer, where a nonzero value ends the solve.
int opt_msksim_progress_relay(MSKtask_t, void *handle, int c) {
  MskSimplexTask *t = static_cast<MskSimplexTask *>(handle);
  if (!t || !t->pfProgress) return 0;
  int loc = KX_LOC_PRIMAL;
  for (int k : {6, 13, 33, 40, 47, 70, 80, 105, 107})
    if (c == k) loc = KX_LOC_DUAL;
  for (int k : {18, 52, 84, 110})
    if (c == k) loc = KX_LOC_PRESOLVE;
  return t->pfProgress(t->pModel, loc, t->pvProgressData, t);
}

int opt_msksim_set_callback(KXmodel model, void *data, KXextProgressFunc_t fn, void *fnData) {
  if (!data) return KXERR_ILLEGAL_NULL_POINTER;
  MskSimplexTask *t = rec(data);
  // The fields are filled before the relay is registered, as it reads them through t. The layer
  // keeps that pointer, so the record has to outlive the task. A null fn leaves the relay in place
  // but silent.
  t->pfProgress = fn;
  t->pvProgressData = fnData;
  t->pModel = model;
  Rule rule{model};
  (void)rule.go(MSK_putcallbackfunc(t->mskTask, opt_msksim_progress_relay, t));
  return rule.result;
}

int opt_msksim_set_log_func(KXmodel, void *data, KXextStreamFunc_t fn, void *handle) {
  if (!data) return KXERR_ILLEGAL_NULL_POINTER;
  MSKtask_t k = rec(data)->mskTask;
  (void)MSK_linkfunctotaskstream(k, 1, handle, fn);
  return MSK_linkfunctotaskstream(k, 2, handle, fn);
}

// A fatal report of the layer: the host's exit function when one is set, else a
// notice on standard error.  The process is never ended; the failing call returns
// an error code.
void opt_msksim_fatal_exit(void *solverData, const char *file, int line, const char *message) {
  MskSolverData *sd = static_cast<MskSolverData *>(solverData);
  if (sd && sd->pfExit) {
    sd->pfExit(sd->pvExitData, file, line, message);
    return;
  }
  std::fputs("\nFatal error in simplex method ", stderr);
  std::fputs("\nContact your system provider ", stderr);
  std::fputs("\nProvide the following info:", stderr);
  if (file) std::fprintf(stderr, "\n  file: %s ", file);
  std::fprintf(stderr, "\n  line: %d ", line);
  if (message) std::fprintf(stderr, "\n msg=%s ", message);
}

int opt_msksim_set_exit_func(KXenv, void *solverData,
                             void (*fn)(void *, const char *, int, const char *), void *fnData) {
  MskSolverData *sd = static_cast<MskSolverData *>(solverData);
  if (!sd) return KXERR_ILLEGAL_NULL_POINTER;
  sd->pfExit = fn;
  sd->pvExitData = fnData;
  // The layer is given the relay with sd as its handle, not fn itself, so the relay picks up
  // whichever function the fields hold when a report comes.
  return opt_mosek_result_code(MSK_putexitfunc(sd->mskEnv, opt_msksim_fatal_exit, sd));
}

}  // namespace

int opt_install_mosek_simplex(KXenv env) {
  if (!env) return KXERR_ILLEGAL_NULL_POINTER;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(MskSolverData), __FILE__, __LINE__) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  MskSolverData *sd = reinterpret_cast<MskSolverData *>(raw);
  sd->mskEnv = env->ipmEnv;
  // Arguments are matched by position, so a callback must stay in its slot; nullptr marks the ones
  // not provided.
  const int r = KXinstalExternalSolver(
      env, sd, opt_msksim_release_solver, opt_msksim_create_task, opt_msksim_release_task,
      opt_msksim_load_data, opt_msksim_set_lower_bounds, opt_msksim_set_upper_bounds,
      opt_msksim_set_rhs, opt_msksim_set_column_coefs, opt_msksim_delete_column_coefs,
      opt_msksim_set_costs, opt_msksim_set_obj_const, opt_msksim_set_row_types, nullptr, nullptr,
      nullptr, nullptr, opt_msksim_load_basis, opt_msksim_set_int_param, opt_msksim_set_dou_param,
      opt_msksim_optimize, opt_msksim_get_info, opt_msksim_get_solution, opt_msksim_btran_sparse,
      opt_msksim_btran_dense, opt_msksim_ftran_sparse, opt_msksim_ftran_dense, nullptr, nullptr,
      opt_msksim_set_exit_func, opt_msksim_set_callback, opt_msksim_set_log_func);
  // After a successful installation the record belongs to the environment, which frees it through
  // opt_msksim_release_solver. It is freed here on failure alone.
  if (r != 0) mem_free(&raw);
  return r;
}
