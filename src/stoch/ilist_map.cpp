// Mapping the stochastic parameters of a linear instruction-list core onto LP elements.
// The core is loaded twice per parameter, once with every parameter at 0 and once with
// that parameter at a probe value; every coefficient, right-hand side or cost that
// differs between the two is an element the parameter moves.  Only elements that are
// plus or minus the parameter itself can stand for it in an LP core; any other
// dependence (a multiple of the parameter, a sum with a constant, a constant term of
// the objective) leaves the core an instruction list.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"
#include "stoch/ilist_core.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"
#include "model/model_life.h"

namespace {

constexpr double kDiffTol = 1e-12;

// True when an element whose value is base with every parameter at 0 and probe with
// the probed parameter at the probe value is plus or minus that parameter.
bool moves_as_parameter(double base, double probe) {
  return std::fabs(base) <= kDiffTol &&
         std::fabs(std::fabs(probe) - kSparProbeValue) <= 1e-9 * kSparProbeValue;
}

int append_element(SparMap *m, int row, int col, double probe) {
  if (m->count >= m->cap) {
    const int cap = m->cap + 10;
    if (sp_grow(&m->rows, m->cap, cap) || sp_grow(&m->cols, m->cap, cap) ||
        sp_grow(&m->values, m->cap, cap) || sp_grow(&m->signs, m->cap, cap))
      return KXERR_NOT_ENOUGH_MEMORY;
    m->cap = cap;
  }
  m->rows[m->count] = row;
  m->cols[m->count] = col;
  m->signs[m->count] = probe < -kDiffTol ? -1.0 : 1.0;
  m->values[m->count] = probe;
  ++m->count;
  return 0;
}

// Stage of a core row (which 3) or column, in the core's own numbering.
int core_stage(const StocStruct *st, int index, int which) {
  if ((st->sflags & SP_SF_ORDERED) && index >= 0) {
    const int *pos = which == 3 ? st->row_pos : st->col_pos;
    if (pos) index = pos[index];
  }
  return sp_element_stage(st, index, which);
}

void not_a_parameter(StocStruct *st, int k, int row, int col) {
  StocData *s = st->back;
  s->spars->map_failed = 1;
  sp_log(s, 1, "\nStochastic instruction (%d) moves element (%d,%d) other than as itself.", k, row, col);
}

// Row of the working code whose program holds position p, -1 for none.
int occurrence_row(const StocStruct *st, int p) {
  for (int i = 0; i < st->nrows; ++i)
    if (st->iprog_beg[i] + st->iprog_b[i] > p) return p >= st->iprog_beg[i] ? i : -1;
  return -1;
}

int allocate_maps(StocParList *pl, const SparTable *t) {
  sp_spar_maps_free(pl);
  pl->map_failed = 0;
  if (sp_calloc(&pl->maps, t->count > 0 ? t->count : 1)) return KXERR_NOT_ENOUGH_MEMORY;
  pl->nmaps = t->count;
  for (int k = 0; k < t->count; ++k) {
    SparMap &m = pl->maps[k];
    m.cap = std::max(2 * (t->entries[k].nobj_occ + t->entries[k].nrow_occ), 1);
    if (sp_calloc(&m.rows, m.cap) || sp_calloc(&m.cols, m.cap) || sp_calloc(&m.values, m.cap) ||
        sp_calloc(&m.signs, m.cap))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// The objective of the probe against the base for parameter k.
int map_objective(StocStruct *st, int k, KXmodel base, KXmodel probe, SparMap *map, bool *constMoved) {
  StocData *s = st->back;
  const int stage = st->spar_table->entries[k].stage;
  if (std::fabs(probe->dObjConst - base->dObjConst) > kDiffTol) {
    s->spars->map_failed = 1;
    *constMoved = true;
  }
  for (int j = 0; j < st->ncols; ++j) {
    const double b = base->padC ? base->padC[j] : 0.0, p = probe->padC ? probe->padC[j] : 0.0;
    if (std::fabs(p - b) <= kDiffTol) continue;
    const int cs = core_stage(st, j, 0);
    if (cs != stage) {
      sp_log(s, 1, "\nFailure in mapping stochastic instruction (%d) as OBJ element.", k);
      sp_log(s, 1, "\nExpecting stage %d, found stage %d. Skipping...", stage, cs);
      continue;
    }
    if (!moves_as_parameter(b, p)) not_a_parameter(st, k, KX_ROW_OBJECTIVE, j);
    const int rc = append_element(map, KX_ROW_OBJECTIVE, j, p);
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

int spc_map_row_occurrence(StocStruct *st, int k, KXmodel base, KXmodel probe, int row, SparMap *map) {
  if (!st || !base || !probe || !map || !st->spar_table) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = st->back;
  const int n = std::max(st->ncols, 1);
  std::vector<int> bcols(n), pcols(n);
  std::vector<double> bvals(n), pvals(n), dense(n, 0.0);
  char btype = 0, ptype = 0;
  double brhs = 0.0, prhs = 0.0;
  int bn = 0, pn = 0;
  int rc = KXgetLPConstraintDatai(base, row, &btype, &brhs, &bn, bcols.data(), bvals.data());
  if (!rc) rc = KXgetLPConstraintDatai(probe, row, &ptype, &prhs, &pn, pcols.data(), pvals.data());
  if (rc) return rc;
  if (btype != ptype) return KXERR_INTERNAL_ERROR;
  const int stage = st->spar_table->entries[k].stage;
  const int rs = core_stage(st, row, 3);
  if (std::fabs(prhs - brhs) > kDiffTol) {
    if (rs != stage) {
      sp_log(s, 1, "\nFailure in mapping stochastic instruction (%d) as a RHS element.", k);
      sp_log(s, 1, "\nExpecting stage %d, found stage %d. Skipping...", stage, rs);
      return KXERR_CORE_TIME_INCONSISTENT;
    }
    if (!moves_as_parameter(brhs, prhs)) not_a_parameter(st, k, row, KX_COL_RHS);
    rc = append_element(map, row, KX_COL_RHS, prhs);
    if (rc) return rc;
  }
  for (int e = 0; e < bn; ++e)
    if (bcols[e] >= 0 && bcols[e] < n) dense[bcols[e]] = bvals[e];
  for (int e = 0; e < pn; ++e) {
    const int j = pcols[e];
    const double b = j >= 0 && j < n ? dense[j] : 0.0, v = pvals[e];
    if (std::fabs(v - b) <= kDiffTol) continue;
    const int cs = core_stage(st, j, 0);
    if (rs != stage && cs != stage) {
      sp_log(s, 1, "\nFailure in mapping stochastic instruction (%d) as a matrix element.", k);
      sp_log(s, 1, "\nExpecting stage %d, found stage %d. Skipping...", stage, cs);
      continue;
    }
    if (!moves_as_parameter(b, v)) not_a_parameter(st, k, row, j);
    rc = append_element(map, row, j, v);
    if (rc) return rc;
  }
  return 0;
}

namespace {

int probe_parameter(StocStruct *st, KXmodel model, KXmodel base, int k, bool *constMoved) {
  StocData *s = st->back;
  const SparEntry &e = st->spar_table->entries[k];
  SparMap *map = &s->spars->maps[k];
  int rc = spc_bind_spar_value(st, k, kSparProbeValue);
  if (rc) return rc;
  KXmodel probe = KXcreateModel(model->pEnv, &rc);
  if (!probe) return rc ? rc : KXERR_INTERNAL_ERROR;
  rc = spc_load_scenario_model(s, probe, -4, 0, nullptr);
  if (!rc && e.nobj_occ > 0) rc = map_objective(st, k, base, probe, map, constMoved);
  std::vector<int> done;
  for (int o = 0; !rc && o < e.nrow_occ; ++o) {
    const int i = occurrence_row(st, e.row_occ[o]);
    if (i < 0) {
      rc = KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
      break;
    }
    bool seen = false;
    for (int d : done) seen = seen || d == i;
    if (seen) continue;
    done.push_back(i);
    rc = spc_map_row_occurrence(st, k, base, probe, i, map);
  }
  const int back = spc_bind_spar_value(st, k, 0.0);
  mdl_delete_kept(&probe);
  if (!rc) rc = back;
  if (!rc) s->spars->nmapped += map->count;
  return rc;
}

}  // namespace

int spc_map_mpi_to_lp(StocStruct *st, KXmodel model) {
  if (!st || !model || !st->back || !st->back->spars || !st->spar_table) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = st->back;
  StocParList *pl = s->spars;
  const SparTable *t = st->spar_table;
  int rc = allocate_maps(pl, t);
  if (rc) return rc;
  std::vector<double> kept(static_cast<size_t>(t->count));
  for (int k = 0; k < t->count; ++k) kept[k] = t->entries[k].value;
  for (int k = 0; !rc && k < t->count; ++k) rc = spc_bind_spar_value(st, k, 0.0);
  KXmodel base = nullptr;
  if (!rc) {
    base = KXcreateModel(model->pEnv, &rc);
    if (!base && !rc) rc = KXERR_INTERNAL_ERROR;
  }
  if (!rc) rc = spc_load_scenario_model(s, base, -4, 0, nullptr);
  bool constMoved = false;
  for (int k = 0; !rc && k < t->count; ++k) rc = probe_parameter(st, model, base, k, &constMoved);
  if (!rc) {
    sp_log(s, 2, "\nMapped %d stochastic instructions into %d stochastic matrix elements.", t->count,
           pl->nmapped);
    if (constMoved) sp_log(s, 2, "\nDetected randomness in objective adjustment constant -- not allowed.");
    sp_log(s, 2, "\n\n");
  }
  // The parameters get their values back whatever happened; a mapped element holds the
  // value it takes in the LP core, the parameter's value with the element's sign.
  for (int k = 0; k < t->count; ++k) {
    const int back = spc_bind_spar_value(st, k, kept[k]);
    if (!rc) rc = back;
  }
  int running = 0;
  for (int k = 0; !rc && k < pl->nmaps; ++k) {
    SparMap &m = pl->maps[k];
    for (int e = 0; e < m.count; ++e) {
      m.values[e] = m.signs[e] * kept[k];
      sp_log(s, 4, "\nMapped stoc param %d (stage %d) as matrix elem %d (row,col)=(%d,%d)", k,
             t->entries[k].stage, running++, m.rows[e], m.cols[e]);
    }
  }
  if (!rc) sp_log(s, 1, "\n\n");
  mdl_delete_kept(&base);
  return rc;
}
