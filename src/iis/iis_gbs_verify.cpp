// The diagnostic check of the sets of the generalized binary search.
#include <cstdio>
#include <string>

#include "iis/iis_row_sets.h"

namespace {

// The check walks the dropped rows, then the pool and the groups, and compares the elastic columns
// of each row with the cost and bounds its set calls for. Findings are gathered in one text and
// logged at the end together with the set sizes, so one call reports every mismatch and not just
// the first.
constexpr double kInf = 1e30;

// Cost and bounds of one column of the working model.
bool column_is(KXmodel model, int j, double cost, double upper) {
  if (j < 0 || j >= model->nVars) return false;
  // Exact comparison is intended: a value that is merely close counts as a mismatch.
  return model->padC[j] == cost && model->padL[j] == 0.0 && model->padU[j] == upper;
}

bool item_is(KXmodel model, const IisRowItem &it, double cost, double upper) {
  if (!column_is(model, it.elastic, cost, upper)) return false;
  // A negative elastic2 means that the row has no second elastic column to compare.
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
  // Under the bound norm an enforced row expects cost 0 and upper bound 0; under any other norm,
  // the elastic weight and 1e30.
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
  // Each row belongs to exactly one of these sets: with 10 rows, 3 dropped, 5 in the pool and
  // groups of 1 and 1 pass, while a lost or doubled row changes the total.
  if (total != w->n_rows) {
    std::snprintf(line, sizeof line, "\nerror: verify failed, total rows %d don't match %d\n", total,
                  w->n_rows);
    text += line;
    bad = true;
  }
  iis_log(model, "%s", text.c_str());
  return bad ? KXERR_INTERNAL_ERROR : 0;
}
