// The sensitivity pass of the generalized binary search, and its diagnostic check of
// the sets.
//
// After an infeasible outcome, rows whose dual price is zero at the optimal solution
// of the working model do not take part in the infeasibility: they are relaxed for
// good without a solve.  Prices of an infeasible end prove nothing and are not used.
#include <cmath>
#include <string>

#include "iis/iis_row_sets.h"
#include "model/solution.h"

namespace {

// Two routines work on the sets that divide up the rows: the pool, the groups and the dropped
// rows. The pass reads the dual prices, opens the elastic columns of rows without a price and
// moves those rows into the dropped set. The check modifies nothing: it compares the elastic
// columns with what each set demands, adds up the set sizes and logs its findings.
constexpr double kInf = 1e30;

}  // namespace

int iis_gbs_sensitivity(KXmodel model, IisBinarySearch &s) {
  IisWork *w = s.w;
  IisResult *r = iis_result_of(model);
  const LpNlpSolution *sol = model->pSolution;
  const int m = w->n_rows;
  // Without usable prices for all m rows the pass is skipped, which is a normal outcome and not an
  // error.
  if (!r || m == 0 || !iis_solution_is_optimal(w) || !sol || !sol->padY || sol->nConsHeld < m)
    return 0;
  int qualifying = 0;
  for (int i = 0; i < m; ++i)
    if (std::fabs(sol->padY[i]) <= w->feas_tol) ++qualifying;
  // If every price is zero, the loop below would drop all rows and leave nothing to search. Prices
  // 0, 2.5, 0, -1 give 2 of 4, so rows 0 and 2 are dropped.
  if (qualifying == m) return 0;
  for (int i = 0; i < m; ++i) {
    if (std::fabs(sol->padY[i]) > w->feas_tol) continue;
    IisRowItem it{};
    bool found = s.pool.find(i, &it);
    IisRowSet *group = nullptr;
    for (size_t g = 0; !found && g < s.groups.size(); ++g) {
      if (s.groups[g]->find(i, &it)) {
        found = true;
        group = s.groups[g].get();
      }
    }
    if (!found) {
      // A row in neither the pool nor a group must have been dropped earlier; if not, the sets no
      // longer cover the rows.
      if (!s.dropped.contains(i)) return KXERR_INTERNAL_ERROR;
      continue;
    }
    // With no cost and no upper limit the elastic columns absorb any violation of the row, which
    // is the state iis_gbs_verify expects of dropped rows.
    if (iis_item_set_upper(model, it, kInf) || iis_item_set_cost(model, it, 0.0))
      return KXERR_INTERNAL_ERROR;
    // Inserting before erasing keeps the row in its old set if the insert fails.
    if (s.dropped.insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
    ++r->nDroppedRows;
    ++s.sensitivity_drops;
    --r->nActiveNodes;
    if (group)
      group->erase(i);
    else
      s.pool.erase(i);
  }
  return 0;
}

namespace {

// Cost and bounds of one column of the working model.
bool column_is(KXmodel model, int j, double cost, double upper) {
  if (j < 0 || j >= model->nVars) return false;
  return model->padC[j] == cost && model->padL[j] == 0.0 && model->padU[j] == upper;
}

bool item_is(KXmodel model, const IisRowItem &it, double cost, double upper) {
  if (!column_is(model, it.elastic, cost, upper)) return false;
  return it.elastic2 < 0 || column_is(model, it.elastic2, cost, upper);
}

}  // namespace

int iis_gbs_verify(KXmodel model, IisBinarySearch &s) {
  const IisWork *w = s.w;
  const int step = w->n_solves;
  bool bad = false;
  std::string text;
  char line[160];
  for (const IisRowItem &it : s.dropped.items()) {
    if (s.relaxed.contains(it.row)) {
      std::snprintf(line, sizeof line, "\nerror: found a T1 member in R. (row %d)", it.row);
      text += line;
      bad = true;
    }
    if (!item_is(model, it, 0.0, kInf)) {
      std::snprintf(line, sizeof line, "\nerror: step %d: ravl verify failed. row=%d", step, it.row);
      text += line;
      bad = true;
    }
  }
  const bool bnd = w->norm == IIS_NORM_ONE_BND;
  // An enforced row has its elastic columns either fixed at zero (upper bound 0) or, under the
  // other norms, open but charged with the elastic weight.
  const double cost = bnd ? 0.0 : w->elastic_weight, upper = bnd ? 0.0 : kInf;
  auto check_enforced = [&](const IisRowSet &set) {
    for (const IisRowItem &it : set.items()) {
      if (item_is(model, it, cost, upper)) continue;
      std::snprintf(line, sizeof line, "\nerror: step %d: tavl verify failed. row=%d", step, it.row);
      text += line;
      bad = true;
    }
  };
  check_enforced(s.pool);
  for (const auto &g : s.groups) check_enforced(*g);

  int total = s.dropped.size() + s.pool.size();
  std::snprintf(line, sizeof line, " |ravl|=%d,", s.dropped.size());
  text += line;
  std::snprintf(line, sizeof line, " |mavl|=%d (%d),", s.pool.size(), s.pool_size);
  text += line;
  for (size_t g = 0; g < s.groups.size(); ++g) {
    const int size = s.groups[g]->size();
    total += size;
    std::snprintf(line, sizeof line, " |davl[%d]|=%d (%d)", static_cast<int>(g), size,
                  s.group_sizes[g]);
    text += line;
  }
  // The relaxed set is not counted here; dropped, pool and groups alone must add up to the row
  // count.
  if (total != w->n_rows) {
    std::snprintf(line, sizeof line, "\nerror: verify failed, total rows %d don't match %d\n", total,
                  w->n_rows);
    text += line;
    bad = true;
  }
  iis_log(model, "%s", text.c_str());
  return bad ? KXERR_INTERNAL_ERROR : 0;
}
