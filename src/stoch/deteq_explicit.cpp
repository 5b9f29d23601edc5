// The explicit deterministic equivalent of a linear core: scenario j's copy of the
// stage-ordered core is columns n j .. n j + n - 1 and rows m j .. m j + m - 1, with the
// scenario's values and its costs weighted by the scenario's probability.  The copies
// are tied together afterwards by the non-anticipativity rows.
#include <cstdio>
#include <vector>

#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/scenario_model.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// Grows one large model by one scenario per call. spc_build_deteqe_lp makes the scenario current,
// assembles the core's arrays with its values, and either loads them into a new model or appends
// them to the one held in s->tree.deteqe_model. The first load already reserves the rows of all S
// copies, so later calls only add columns and fill in reserved rows. Calls must come in the order
// j = 0, 1, 2 and so on, because the first load writes from row 0 and added columns go to the end.
// The instruction-list builders reuse the prepare, create and finish steps.
int create_model(StocData *s, KXmodel base) {
  KXenv env = nullptr;
  int rc = base ? KXgetModelEnv(base, &env) : KXERR_INTERNAL_ERROR;
  KXmodel m = rc ? nullptr : KXcreateModel(env, &rc);
  if (!m) return rc ? rc : KXERR_INTERNAL_ERROR;
  s->tree.deteqe_model = m;
  spc_adopt_submodel(s, m);
  return 0;
}

}  // namespace

// Steps shared with the instruction-list builders: the scenario made current, its
// probability, the name lists sized.
int spc_deteqe_prepare(StocData *s, int j, DeteqNames *names, double *p) {
  int rc = spc_set_scenario(&s->stoc, &s->tree, j, p);
  int S = 0, rows = 0, cols = 0;
  if (!rc) rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  // The lists get their full size before the first name is stored, so spc_deteqe_finish can index
  // them directly by scenario.
  if (names && s->opt.namedata_level > 2) {
    rc = sp_get_info(s, 2236, -1, &rows);
    if (!rc) rc = sp_get_info(s, 2234, -1, &cols);
    if (rc) return rc;
    names->size_to(rows, cols);
  }
  return 0;
}

// The closing steps: the log line, the copy's names, the poll.
int spc_deteqe_finish(StocData *s, int j, KXmodel nameSource, int coreNnz, DeteqNames *names) {
  KXmodel m = s->tree.deteqe_model;
  sp_log(s, 20, "\ndeteqe has %d cons, %d vars, %d (+%d) nonzs after scenario %d", m->nCons, m->nVars, m->nNonz,
         coreNnz, j);
  if (names && names->active()) {
    const int n = s->stoc.ncols, mr = s->stoc.nrows;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_SC%06d", j);
    for (int c = 0; c < n; ++c) {
      // The cast comes before the product, so n * j is computed in size_t. With n = 4, j = 2 and c
      // = 1 this is entry 9, with the suffix _SC000002; a name already present is kept.
      std::string &name = names->cols[static_cast<size_t>(n) * j + c];
      if (name.empty()) name = spc_col_name(nameSource, c) + suffix;
    }
    for (int r = 0; r < mr; ++r) {
      std::string &name = names->rows[static_cast<size_t>(mr) * j + r];
      if (name.empty()) name = spc_row_name(nameSource, r) + suffix;
    }
  }
  return spc_build_poll(s, m, KX_LOC_SP_BUILD);
}

int spc_deteqe_create(StocData *s, KXmodel base) { return create_model(s, base); }

int spc_build_deteqe_lp(StocData *s, int j, DeteqNames *names) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  double p = 1.0;
  int rc = spc_deteqe_prepare(s, j, names, &p);
  if (rc) return rc;
  int S = 0;
  rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  const int n = st->ncols, m = st->nrows;
  // Read before create_model sets the pointer; it decides between the load and the append below.
  const bool first = s->tree.deteqe_model == nullptr;
  if (first) {
    rc = create_model(s, st->core);
    if (rc) return rc;
  }
  KXmodel e = s->tree.deteqe_model;
  StageCoreArrays a;
  rc = spc_assemble_stage_core(st, &a);
  if (rc) return rc;
  const int nnz = static_cast<int>(a.rows.size());
  // Only the costs carry the probability, so the copies' objectives add up to an expected value;
  // rows and bounds stay unweighted.
  for (int c = 0; c < n; ++c) a.cost[static_cast<size_t>(c)] *= p;
  const bool typed = a.colType.find_first_not_of('C') != std::string::npos;
  if (first) {
    // Rows from m on start as empty equalities with right-hand side 0 until their scenario comes.
    // The spare entry keeps the array non-empty when S * m is 0.
    std::vector<double> rhs(static_cast<size_t>(S) * m + 1, 0.0);
    std::string types(static_cast<size_t>(S) * m, 'E');
    for (int r = 0; r < m; ++r) {
      rhs[static_cast<size_t>(r)] = a.rhs[static_cast<size_t>(r)];
      types[static_cast<size_t>(r)] = a.rowType[static_cast<size_t>(r)];
    }
    rc = KXloadLPData(e, S * m, n, st->objsense, st->objconst, a.cost.data(), rhs.data(), types.c_str(), nnz,
                      a.starts.data(), nullptr, a.vals.data(), a.rows.data(), a.lb.data(), a.ub.data());
    if (!rc && typed) rc = KXloadVarType(e, a.colType.c_str());
    if (rc) return rc;
  } else {
    if (e->nCons < m * (j + 1)) return KXERR_INTERNAL_ERROR;
    // The row indexes move to the copy's reserved block: with m = 3 and j = 2, row 1 becomes row
    // 7, and the check above needs at least 9 rows.
    for (int &r : a.rows) r += m * j;
    rc = KXaddVariables(e, n, a.colType.c_str(), nullptr, a.starts.data(), nullptr, a.vals.data(), a.rows.data(),
                        a.cost.data(), a.lb.data(), a.ub.data());
    if (rc) return rc;
    if (m > 0) {
      std::vector<int> idx(static_cast<size_t>(m));
      // These rows exist since the first load, so their placeholder right-hand sides and types are
      // overwritten rather than new rows added.
      for (int r = 0; r < m; ++r) idx[static_cast<size_t>(r)] = m * j + r;
      rc = KXmodifyRHS(e, m, idx.data(), a.rhs.data());
      if (!rc) rc = KXmodifyConstraintType(e, m, idx.data(), a.rowType.c_str());
      if (rc) return rc;
    }
  }
  return spc_deteqe_finish(s, j, st->core, nnz, names);
}
