// Basis positions of a status list that was not numbered as one basis: postsolve
// restores basic variables beside those of the reduced solve, and deleting rows
// removes basic slacks from a numbered list, so a position may be claimed twice, lie
// beyond the rows or be held by nobody.  A basic status is the variable's position in
// the basis, and a list whose positions collide describes no basis matrix.
#include <new>
#include <vector>

#include "model/solution.h"

namespace {

int number_positions(int *cs, int n, int *rs, int m) {
  std::vector<int> holders(static_cast<std::size_t>(m), 0);
  int basic = 0;
  auto count = [&](const int *st, int len) {
    for (int k = 0; k < len; ++k) {
      if (st[k] < 0) continue;
      ++basic;
      if (st[k] < m) ++holders[st[k]];
    }
  };
  count(cs, n);
  count(rs, m);
  // With more basic statuses than positions no numbering makes a basis of them.
  if (basic > m) return basic;
  // A position held by exactly one variable stays with it; of the several that claim
  // one, the first (columns before rows) keeps it.  Every other basic variable takes
  // the lowest position that nobody holds.
  std::vector<char> kept(static_cast<std::size_t>(m), 0);
  int next = 0;
  auto renumber = [&](int *st, int len) {
    for (int k = 0; k < len; ++k) {
      const int p = st[k];
      if (p < 0) continue;
      if (p < m && !kept[p]) {
        kept[p] = 1;
        continue;
      }
      while (next < m && (kept[next] || holders[next])) ++next;
      if (next == m) continue;  // not reached: basic <= m leaves a free position
      st[k] = next;
      kept[next] = 1;
    }
  };
  renumber(cs, n);
  renumber(rs, m);
  return basic;
}

}  // namespace

int mdl_number_basis_positions(int *cs, int n, int *rs, int m) {
  if (m <= 0 || (n > 0 && !cs) || !rs) return 0;
  try {
    return number_positions(cs, n, rs, m);
  } catch (const std::bad_alloc &) {
    return -1;  // the statuses are left as they were
  }
}
