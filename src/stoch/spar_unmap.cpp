// Mapped LP elements back to the stochastic parameters of the instruction-list core.
#include "stoch/spar_unmap.h"

#include <algorithm>
#include <set>

#include "stoch/element_locate.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"

// Indexes the elements of the parameter maps by (row, col), so that find needs no scan of the
// maps.
SparUnmap::SparUnmap(const StocParList *maps) : maps_(maps) {
  if (!maps || !maps->maps) return;
  for (int k = 0; k < maps->nmaps; ++k) {
    const SparMap &m = maps->maps[k];
    for (int e = 0; e < m.count; ++e) {
      const std::pair<int, int> el(m.rows[e], m.cols[e]);
      // The first owner stays in where_ and a repeated element is noted in shared_: if parameters
      // 0 and 2 both map onto (5, 3), find refuses that element instead of naming parameter 0.
      if (!where_.emplace(el, std::make_pair(k, e)).second) shared_.push_back(el);
    }
  }
}

int SparUnmap::find(int row, int col, int *k, int *entry) const {
  const std::pair<int, int> el(row, col);
  const auto it = where_.find(el);
  if (it == where_.end() || std::find(shared_.begin(), shared_.end(), el) != shared_.end())
    return KXERR_FEATURE_NOT_YET_SUPPORTED;
  *k = it->second.first;
  *entry = it->second.second;
  return 0;
}

int SparUnmap::count(int k) const {
  return maps_ && maps_->maps && k >= 0 && k < maps_->nmaps ? maps_->maps[k].count : 0;
}

// There is no range check here, so k must come from a successful find.
const SparMap &SparUnmap::map(int k) const { return maps_->maps[k]; }

int SparUnmap::outcome(const StocStruct *st, int n, const int *blocks, const int *positions,
                       const std::int8_t *kinds, const double *values, int rule,
                       std::vector<std::pair<int, double>> *out) const {
  out->clear();
  // Being a set, it counts an element that is listed twice only once.
  std::set<std::pair<int, int>> met;  // (parameter, map entry) of every element seen
  for (int i = 0; i < n; ++i) {
    int row = 0, col = 0, param = 0, k = 0, e = 0;
    int rc = sp_public_location(st, blocks[i], positions[i], kinds[i], &row, &col, &param);
    if (!rc) rc = find(row, col, &k, &e);
    if (rc) return rc;
    // The adders store the parameter's outcome with the element's sign (factors keep it).
    const double sign = maps_->maps[k].signs[e] < 0.0 ? -1.0 : 1.0;
    const double v = values[i] * sp_outcome_sign(sign, rule);
    size_t j = 0;
    while (j < out->size() && (*out)[j].first != k) ++j;
    // The comparison is exact: two elements of one parameter that give 4.0 and 4.5 refuse the
    // outcome.
    if (j == out->size()) out->emplace_back(k, v);
    else if ((*out)[j].second != v) return KXERR_FEATURE_NOT_YET_SUPPORTED;
    met.emplace(k, e);
  }
  for (const auto &kv : *out) {
    const int k = kv.first;
    // A parameter that maps onto three elements with only two of them set is refused, because
    // naming the parameter would change the third as well.
    const auto n_k = std::count_if(met.begin(), met.end(), [k](const std::pair<int, int> &m) { return m.first == k; });
    if (n_k != count(k)) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
  return 0;
}
