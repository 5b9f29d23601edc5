// The stochastic parameters behind the LP elements of an instruction-list core that was
// mapped onto LP: the events of such a core are stored on the elements, while its file
// form (an instruction-list core file) names the parameters.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct SparMap;
struct StocParList;
struct StocStruct;

class SparUnmap {
 public:
  // maps: the mapping lists of the core (null gives a translator that finds nothing).
  explicit SparUnmap(const StocParList *maps);

  // Parameter *k and its map entry *entry behind the public element (row, col); 2029
  // when no parameter, or more than one, maps onto it.
  int find(int row, int col, int *k, int *entry) const;
  // Number of elements parameter k maps onto.
  int count(int k) const;
  // The map of parameter k (k as given by find).
  const SparMap &map(int k) const;

  // One outcome of stored elements (stage-block locations and stored values under the
  // modification rule) as parameter values, each parameter once in the order of its
  // first element.  2029 unless every element comes from a parameter and every
  // parameter that occurs has all of its elements set, to one value.
  int outcome(const StocStruct *st, int n, const int *blocks, const int *positions, const std::int8_t *kinds,
              const double *values, int rule, std::vector<std::pair<int, double>> *out) const;

 private:
  const StocParList *maps_;
  std::map<std::pair<int, int>, std::pair<int, int>> where_;  // element -> (parameter, entry)
  std::vector<std::pair<int, int>> shared_;                    // elements of several parameters
};
