// Non-dominated sorting of the genetic search: fronts found with linked lists of
// indices, crowding distances within a front, randomised quicksorts, and the elitist
// survival from the merged population.
#include <list>

#include "random/ga.h"

namespace {

using IndexList = std::list<int>;

// Moves the next front of the remaining indices into front: the first remaining index
// starts it; each further one joins unless a member dominates it, and members it
// dominates go back to the head of the remaining list.
void next_front(GaPopulation pop, IndexList &remaining, IndexList &front) {
  front.clear();
  // The remaining list must not be empty; taking one index at once also guarantees that callers'
  // loops make progress.
  front.push_back(remaining.front());
  remaining.pop_front();
  for (auto p = remaining.begin(); p != remaining.end();) {
    bool dominated = false;
    for (auto q = front.begin(); q != front.end();) {
      const int flag = ga_check_dominance(pop->ind[*p], pop->ind[*q]);
      if (flag == 1) {
        // Placed before p, the index is not visited again in this pass and waits for a later
        // front. List iterators survive this insertion, so p stays valid. With single objectives
        // 3, 2, 1 the front becomes {3}, {2}, then {1}, leaving 2 and 3.
        remaining.push_front(*q);
        q = front.erase(q);
      } else if (flag == -1) {
        dominated = true;
        break;
      } else {
        ++q;
      }
    }
    if (!dominated) {
      front.push_front(*p);
      p = remaining.erase(p);
    } else {
      ++p;
    }
  }
}

template <typename Value>
void random_qsort(GaInstance *ga, std::vector<int> &a, int lo, int hi, Value value) {
  // Both ends are inclusive, and a range of one index or none makes no draw. The order is
  // ascending.
  while (lo < hi) {
    const int r = KXgetInt32RV(ga->rg, lo, hi);
    std::swap(a[r], a[hi]);
    const double pivot = value(a[hi]);
    // Positions lo to i hold values up to the pivot. For 5, 1, 4 with pivot 4, the 1 moves to the
    // front, then the pivot swaps with 5, giving 1, 4, 5.
    int i = lo - 1;
    for (int j = lo; j < hi; ++j)
      if (value(a[j]) <= pivot) std::swap(a[++i], a[j]);
    const int p = i + 1;
    std::swap(a[p], a[hi]);
    // Only the first part recurses. Swapping the order of the two parts would change which draws
    // each one gets.
    random_qsort(ga, a, lo, p - 1, value);
    lo = p + 1;  // the second half, sorted after the first
  }
}

}  // namespace

// Only the indices in a move; the individuals stay where they are.
void ga_qsort_obj(GaInstance *ga, GaPopulation pop, int obj, std::vector<int> &a, int lo, int hi) {
  random_qsort(ga, a, lo, hi, [&](int i) { return pop->ind[i].obj[obj]; });
}

void ga_qsort_dist(GaInstance *ga, GaPopulation pop, std::vector<int> &a, int lo, int hi) {
  random_qsort(ga, a, lo, hi, [&](int i) { return pop->ind[i].crowd; });
}

void ga_crowd_dist(GaInstance *ga, GaPopulation pop, std::vector<int> &members) {
  const int s = static_cast<int>(members.size());
  const double inf = ga->infinity;
  if (s == 0) return;
  // With at most two members there is nobody between two neighbours, so all count as extreme.
  if (s <= 2) {
    for (int i : members) pop->ind[i].crowd = inf;
    return;
  }
  const int nobj = ga->nobj;
  std::vector<std::vector<int>> order(nobj, members);
  for (int o = 0; o < nobj; ++o) ga_qsort_obj(ga, pop, o, order[o], 0, s - 1);
  for (int i : members) pop->ind[i].crowd = 0.0;
  // Done for all objectives before any sums, so that the lowest member in one objective is skipped
  // in the others too.
  for (int o = 0; o < nobj; ++o) pop->ind[order[o][0]].crowd = inf;
  for (int o = 0; o < nobj; ++o) {
    const double lowest = pop->ind[order[o][0]].obj[o], highest = pop->ind[order[o][s - 1]].obj[o];
    // Avoids dividing by zero when all members share this objective value, as in a feasible front
    // with a single objective.
    if (highest == lowest) continue;
    for (int j = 1; j < s - 1; ++j) {
      GaIndividual &ind = pop->ind[order[o][j]];
      if (ind.crowd == inf) continue;
      // Sorted values 0, 2, 5, 10 add (5 - 0) / 10 = 0.5 to the second member and (10 - 2) / 10 =
      // 0.8 to the third.
      ind.crowd += (pop->ind[order[o][j + 1]].obj[o] - pop->ind[order[o][j - 1]].obj[o]) / (highest - lowest);
    }
  }
  for (int i : members)
    if (pop->ind[i].crowd != inf) pop->ind[i].crowd /= nobj;
}

// Covers first to last inclusive; an empty range changes nothing.
void ga_crowd_dist_range(GaInstance *ga, GaPopulation pop, int first, int last) {
  std::vector<int> members;
  for (int i = first; i <= last; ++i) members.push_back(i);
  ga_crowd_dist(ga, pop, members);
}

void ga_rank_and_crowd(GaInstance *ga, GaPopulation pop) {
  ga_msg(ga, 2, "\nRanking population individuals...");
  const int n = static_cast<int>(pop->ind.size());
  IndexList remaining, front;
  for (int i = 0; i < n; ++i) remaining.push_back(i);
  int rank = 1;
  while (remaining.size() > 1) {
    next_front(pop, remaining, front);
    for (int i : front) pop->ind[i].rank = rank;
    std::vector<int> members(front.begin(), front.end());
    ga_crowd_dist(ga, pop, members);
    ++rank;
  }
  // A single index left over forms the last front by itself, with the infinite distance a lone
  // member gets.
  if (remaining.size() == 1) {
    pop->ind[remaining.front()].rank = rank;
    pop->ind[remaining.front()].crowd = ga->infinity;
  }
}

// Fills out from the best front downwards, overwriting it, so mixed must hold its own copies.
void ga_fill_nondominated_sort(GaInstance *ga, GaPopulation mixed, GaPopulation out) {
  const int n = static_cast<int>(out->ind.size());
  const int total = static_cast<int>(mixed->ind.size());
  IndexList remaining, front;
  for (int i = 0; i < total; ++i) remaining.push_back(i);
  int filled = 0, rank = 1;
  while (filled < n && !remaining.empty()) {
    if (remaining.size() == 1) {
      GaIndividual &last = out->ind[filled++] = mixed->ind[remaining.front()];
      last.rank = rank;
      last.crowd = ga->infinity;
      break;
    }
    next_front(mixed, remaining, front);
    // The rank is set before copying so that the survivors carry it.
    for (int i : front) mixed->ind[i].rank = rank;
    const int size = static_cast<int>(front.size());
    if (filled + size <= n) {
      for (int i : front) out->ind[filled++] = mixed->ind[i];
      // Distances are computed on the copies just placed, which occupy consecutive slots.
      ga_crowd_dist_range(ga, out, filled - size, filled - 1);
      ++rank;
    } else {
      // The front that does not fit: its members with the largest crowding distances
      // fill the places left.
      std::vector<int> members(front.begin(), front.end());
      ga_crowd_dist(ga, mixed, members);
      ga_qsort_dist(ga, mixed, members, 0, size - 1);
      // The sort is ascending, so the walk starts at the end. With 90 of 100 places filled and 25
      // members, j runs from 24 down to 15; the front exceeds the places left, so j cannot pass 0.
      for (int j = size - 1; filled < n; --j) out->ind[filled++] = mixed->ind[members[j]];
    }
  }
}
