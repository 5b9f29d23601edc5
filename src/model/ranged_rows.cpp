// Ranged rows become equality rows with a bounded slack column each, and the ranges
// read from a model file can be handed back.
//
//   row type  slack coefficient  slack bounds  limits on the row activity a
//   'L'       +1                 [0, |R|]      b - |R| <= a <= b
//   'G'       -1                 [0, |R|]      b <= a <= b + |R|
//   'E', R>0  -1                 [0, R]        b <= a <= b + R
//   'E', R<0  +1                 [0, -R]       b + R <= a <= b
//
// A free row has no limits that a range could narrow, so it is left as it is.
#include "model/ranged_rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "kavor.h"
#include "model/queries.h"

namespace {

constexpr int kNameRoom = 16;  // "slk" and up to ten digits with the ending zero

bool is_ranged(KXmodel m, const int *marks, int i) {
  const char t = m->pachConTypes[i];
  if (t == 'N') return false;
  const double r = m->padR ? m->padR[i] : 0.0;
  return r != 0.0 || (marks && marks[i] && t != 'E');
}

int ranges_to_slacks(KXmodel m, const int *marks) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons > 0 && !m->pachConTypes) return KXERR_ILLEGAL_NULL_POINTER;
  std::vector<int> ranged;
  for (int i = 0; i < m->nCons; ++i)
    if (is_ranged(m, marks, i)) ranged.push_back(i);
  const int k = static_cast<int>(ranged.size());
  if (m->pModelStats) m->pModelStats->nConsR = k;
  if (k == 0) return 0;

  std::vector<char> text(static_cast<size_t>(k) * kNameRoom);
  std::vector<char *> names(static_cast<size_t>(k));
  std::vector<double> lower(static_cast<size_t>(k), 0.0), upper(static_cast<size_t>(k), 0.0);
  std::vector<double> coef(static_cast<size_t>(k), 0.0);
  std::vector<int> starts(static_cast<size_t>(k) + 1), lengths(static_cast<size_t>(k), 1);
  std::vector<int> changed;
  for (int s = 0; s < k; ++s) {
    const int i = ranged[s];
    char *name = text.data() + static_cast<size_t>(s) * kNameRoom;
    std::snprintf(name, kNameRoom, "slk%05d", s);
    names[s] = name;
    starts[s] = s;
    const double r = m->padR ? m->padR[i] : 0.0;
    switch (m->pachConTypes[i]) {
      case 'L':
        coef[s] = 1.0;
        upper[s] = std::fabs(r);
        changed.push_back(i);
        break;
      case 'G':
        coef[s] = -1.0;
        upper[s] = std::fabs(r);
        changed.push_back(i);
        break;
      default:  // 'E'
        coef[s] = r > 0.0 ? -1.0 : 1.0;
        upper[s] = std::fabs(r);
        break;
    }
  }
  starts[k] = k;
  int rc = KXaddVariables(m, k, nullptr, names.data(), starts.data(), lengths.data(), coef.data(),
                          ranged.data(), nullptr, lower.data(), upper.data());
  if (rc || changed.empty()) return rc;
  const std::vector<char> equality(changed.size(), 'E');
  return KXmodifyConstraintType(m, static_cast<int>(changed.size()), changed.data(),
                                equality.data());
}

}  // namespace

int mdl_ranges_to_slack_columns(KXmodel model, const int *marks) {
  try {
    return ranges_to_slacks(model, marks);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXgetRangeData(KXmodel pModel, double *padR) {
  int rc = mdl_query_check(pModel);
  if (rc) return rc;
  if (!pModel->padR) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (padR && pModel->nCons > 0) std::memcpy(padR, pModel->padR, sizeof(double) * pModel->nCons);
  return 0;
}
