// The chance-constrained equivalent of a linear core, scenario by scenario.  The first
// scenario's model is the equivalent's start; a later scenario adds a copy of a chance
// constraint's rows only when its parameters take values not seen before.  After the
// last scenario every realization gets a binary indicator that switches its rows off
// by a big M, and every chance constraint a row that bounds the probability of the
// realizations switched off.  An equality row a x = b of a chance constraint holds as
// a x <= b and its companion -a x <= -b.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "decomp/block.h"
#include "model/model.h"
#include "runtime/avl.h"
#include "stoch/deteq.h"
#include "stoch/element_locate.h"
#include "stoch/scenario_model.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/wait_see.h"

namespace {

struct Counts {
  int S = 0, R1 = 0, R2 = 0;
};

std::string scen_suffix(int j) {
  char b[32];
  std::snprintf(b, sizeof b, "_SC%06d", j);
  return b;
}

char row_type(KXmodel m, int i) {
  char t = 0, nl = 0;
  double b = 0.0;
  return KXgetConstraintDatai(m, i, &t, &nl, &b) == 0 ? t : 0;
}

// The stage-ordered rows of chance constraint k.
std::vector<int> cc_rows(const StocData *s, const ChanceConstraint &cc) {
  std::vector<int> rows(static_cast<size_t>(cc.nrows) + 1);
  for (int p = 0; p < cc.nrows; ++p) rows[static_cast<size_t>(p)] = spc_cc_row(s, cc.rows[p]);
  rows.resize(static_cast<size_t>(cc.nrows));
  return rows;
}

// Appends rows of the scenario model to the equivalent (mode 1: the rows, 2: the
// companions of the equality rows), named by the first entries of the row list.
int append_rows(KXmodel target, KXmodel source, std::vector<int> &rows, DeteqNames *names, int mode) {
  std::vector<char *> ptrs;
  size_t longest = 0;
  if (names && names->active()) {
    ptrs = names->row_ptrs();
    for (size_t p = 0; p < rows.size() && p < names->rows.size(); ++p)
      longest = std::max(longest, names->rows[p].size());
  }
  std::vector<char> buffer(longest + 8, '\0');
  return dec_append_rows_from_model(target, source, rows.data(), static_cast<int>(rows.size()),
                                    ptrs.empty() ? nullptr : ptrs.data(), mode, buffer.data());
}

// The key of chance constraint k found or entered; *position the realization's first row.
int enter_key(StocData *s, int k, double prob, int newPosition, std::vector<int> *marks, bool *isNew,
              int *position) {
  ChanceConstraint &cc = s->chance.items[k];
  std::vector<double> key;
  int rc = spc_collect_cc_key(s, k, marks, &key);
  if (rc) return rc;
  OutcomeKey probe{key.data(), static_cast<int>(key.size()), static_cast<int>(key.size()), 0, 0.0};
  AvlNode *node = avl_find(cc.outcomes, &probe);
  *isNew = node == nullptr;
  if (node) {
    OutcomeKey *item = static_cast<OutcomeKey *>(node->item);
    item->weight += prob;
    *position = item->node;
    return 0;
  }
  probe.node = newPosition;
  probe.weight = prob;
  if (!avl_insert(cc.outcomes, &probe, 0)) return KXERR_NOT_ENOUGH_MEMORY;
  *position = newPosition;
  return 0;
}

int first_scenario(StocData *s, int j, double pj, const Counts &c, DeteqNames *names, std::vector<int> *marks) {
  StocStruct *st = &s->stoc;
  KXmodel scen = st->scen_model;
  int rc = 0;
  KXmodel e = KXcopyModel(scen, &rc);
  if (!e) return rc ? rc : KXERR_INTERNAL_ERROR;  // a failed allocation stays 2001
  s->tree.deteqc_model = e;
  spc_adopt_submodel(s, e);
  if (rc) return rc;
  // The work model's last solve is no solution of the equivalent.
  KXfreeSolutionMemory(e);
  KXfreeMIPSolutionMemory(e);
  const int n = st->ncols;
  if (s->chance.ntype1 > 0 && n > 0) {
    std::vector<int> idx(static_cast<size_t>(n));
    std::vector<double> zero(static_cast<size_t>(n), 0.0);
    for (int q = 0; q < n; ++q) idx[static_cast<size_t>(q)] = q;
    rc = KXmodifyObjective(e, n, idx.data(), zero.data());
    if (rc) return rc;
  }
  for (int k = 0; k < s->chance.count; ++k) {
    ChanceConstraint &cc = s->chance.items[k];
    bool isNew = false;
    int position = 0;
    rc = enter_key(s, k, pj, 0, marks, &isNew, &position);
    if (rc) return rc;
    cc.scen_col[j] = position;
    std::vector<int> rows = cc_rows(s, cc);
    for (int p = 0; p < cc.nrows; ++p) {
      const int r = rows[static_cast<size_t>(p)];
      if (c.R2 > 0 && row_type(scen, r) == 'E') {
        const char L = 'L';
        rc = KXmodifyConstraintType(e, 1, &r, &L);
        if (rc) return rc;
      }
      if (names && names->active()) names->rows[static_cast<size_t>(p)] = spc_row_name(st->core, r) + scen_suffix(j);
    }
    cc.companion_row = e->nCons;
    if (c.R2 > 0) {
      rc = append_rows(e, scen, rows, names, 2);
      if (rc) return rc;
    }
  }
  return 0;
}

int later_scenario(StocData *s, int j, double pj, const Counts &c, DeteqNames *names, std::vector<int> *marks) {
  StocStruct *st = &s->stoc;
  KXmodel scen = st->scen_model, e = s->tree.deteqc_model;
  for (int k = 0; k < s->chance.count; ++k) {
    ChanceConstraint &cc = s->chance.items[k];
    std::vector<int> rows = cc_rows(s, cc);
    if (names && names->active())
      for (int p = 0; p < cc.nrows; ++p)
        names->rows[static_cast<size_t>(p)] = spc_row_name(st->core, rows[static_cast<size_t>(p)]) + scen_suffix(j);
    bool isNew = false;
    int position = 0;
    int rc = enter_key(s, k, pj, e->nCons, marks, &isNew, &position);
    if (rc) return rc;
    cc.scen_col[j] = position;
    if (!isNew) continue;
    rc = append_rows(e, scen, rows, names, 1);
    if (!rc && c.R2 > 0) rc = append_rows(e, scen, rows, names, 2);
    if (rc) return rc;
  }
  return 0;
}

// The indicators, the level column and the probability row of chance constraint k.
int close_constraint(StocData *s, int k, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  KXmodel scen = st->scen_model, e = s->tree.deteqc_model;
  ChanceConstraint &cc = s->chance.items[k];
  const double M = s->opt.bigm, alpha = cc.prob;
  const int C0 = e->nVars;
  std::vector<int> rows = cc_rows(s, cc);
  std::vector<char> sign(rows.size());
  int nE = 0;
  for (size_t p = 0; p < rows.size(); ++p) {
    const char t = row_type(scen, rows[p]);
    sign[p] = t == 'G' ? 1 : -1;
    nE += t == 'E' ? 1 : 0;
  }
  std::vector<int> starts{0}, entries;
  std::vector<double> vals, probs;
  std::map<int, int> columnOf;  // first row of a realization -> its indicator column
  std::string types;
  int J = 0;
  for (AvlNode *nd = avl_next(avl_header(cc.outcomes)); nd; nd = avl_next(nd), ++J) {
    const OutcomeKey *r = static_cast<const OutcomeKey *>(nd->item);
    columnOf[r->node] = C0 + J;
    probs.push_back(r->weight);
    const bool own = r->node == 0;
    for (size_t p = 0; p < rows.size(); ++p) {
      entries.push_back(own ? rows[p] : r->node + static_cast<int>(p));
      vals.push_back(sign[p] * M);
    }
    for (int q = 0; q < nE; ++q) {
      entries.push_back(own ? cc.companion_row + q : r->node + cc.nrows + q);
      vals.push_back(-M);
    }
    starts.push_back(static_cast<int>(entries.size()));
    types.push_back('B');
    if (names && names->active()) {
      char b[64];
      std::snprintf(b, sizeof b, "ZZ%d%s", k, scen_suffix(J).c_str());
      names->cols[static_cast<size_t>(J)] = b;
    }
  }
  std::vector<double> cost(static_cast<size_t>(J) + 2, 0.0), lb(static_cast<size_t>(J) + 2, 0.0),
      ub(static_cast<size_t>(J) + 2, 1.0);
  const bool level = cc.type == 1;
  if (level) {
    starts.push_back(static_cast<int>(entries.size()));
    types.push_back('C');
    lb[static_cast<size_t>(J)] = cc.sense == 'G' ? alpha : 0.0;
    ub[static_cast<size_t>(J)] = cc.sense == 'G' ? 1.0 : alpha;
    if (names && names->active()) {
      char b[64];
      std::snprintf(b, sizeof b, "PLEVEL%d", k);
      names->cols[static_cast<size_t>(J)] = b;
    }
  }
  const int added = J + (level ? 1 : 0);
  entries.push_back(0);
  vals.push_back(0.0);
  std::vector<char *> colNames;
  if (names && names->active()) colNames = names->col_ptrs();
  int rc = KXaddVariables(e, added, types.c_str(), colNames.empty() ? nullptr : colNames.data(), starts.data(),
                          nullptr, vals.data(), entries.data(), cost.data(), lb.data(), ub.data());
  if (rc) return rc;
  if (cc.sense != 'G' && cc.sense != 'L') return KXERR_INTERNAL_ERROR;
  std::vector<int> pcols;
  std::vector<double> pvals = probs;
  for (int i = 0; i < J; ++i) pcols.push_back(C0 + i);
  double rhs = 1.0 - alpha;
  if (level) {
    pcols.push_back(C0 + J);
    pvals.push_back(1.0);
    rhs = 1.0;
    const int w = C0 + J;
    const double one = 1.0;
    rc = KXmodifyObjective(e, 1, &w, &one);
    if (rc) return rc;
  }
  pcols.push_back(0);
  pvals.push_back(0.0);
  const char ptype[2] = {cc.sense == 'G' ? 'L' : 'G', '\0'};
  const int rstart[2] = {0, static_cast<int>(pcols.size()) - 1};
  std::string rowName;
  char *rowPtr = nullptr;
  if (names && names->active()) {
    char b[32];
    std::snprintf(b, sizeof b, "P_CC%d", k);
    rowName = b;
    rowPtr = &rowName[0];
  }
  rc = KXaddConstraints(e, 1, ptype, rowPtr ? &rowPtr : nullptr, rstart, pvals.data(), pcols.data(), &rhs);
  if (rc) return rc;
  // Each scenario's realization, by its first row, becomes its indicator column.
  for (int q = 0; q < cc.nscen; ++q) {
    const auto it = columnOf.find(cc.scen_col[q]);
    cc.scen_col[q] = it == columnOf.end() ? -1 : it->second;
  }
  return 0;
}

}  // namespace

int spc_build_deteqc_lp(StocData *s, int j, DeteqNames *names, std::vector<int> *marks) {
  if (!s || !marks) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  double pj = 1.0;
  int rc = spc_make_scenario_model(s, &st->scen_model, j, &pj);
  Counts c;
  if (!rc) rc = sp_get_info(s, 2220, -1, &c.S);
  if (!rc) rc = sp_get_info(s, 2300, -1, &c.R1);
  if (!rc) rc = sp_get_info(s, 2309, -1, &c.R2);
  if (rc) return rc;
  if (!s->spars) return KXERR_INTERNAL_ERROR;
  std::vector<double> values(static_cast<size_t>(s->spars->count) + 1);
  rc = spc_get_scenario_outcomes(s, j, values.data(), &pj);
  if (rc) return rc;
  if (s->tree.scen_prob && j >= 0 && j < c.S) pj = s->tree.scen_prob[j];
  rc = s->tree.deteqc_model ? later_scenario(s, j, pj, c, names, marks) : first_scenario(s, j, pj, c, names, marks);
  if (rc) return rc;
  KXmodel e = s->tree.deteqc_model;
  sp_log(s, 20, "\ndeteqc has %d cons, %d vars, %d (+%d) nonzs after scenario %d", e->nCons, e->nVars, e->nNonz,
         st->scen_model->nNonz, j);
  if (j == c.S - 1)
    for (int k = 0; k < s->chance.count; ++k) {
      rc = close_constraint(s, k, names);
      if (rc) return rc;
    }
  return spc_build_poll(s, e, KX_LOC_SP_BUILD);
}
