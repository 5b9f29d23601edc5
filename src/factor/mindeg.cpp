#include "factor/mindeg.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "kavor.h"

namespace {

typedef std::vector<std::vector<int>> AdjacencyLists;

bool pattern_is_valid(const CholFactor *f) {
  const int n = f->order;
  if (n < 0 || n > f->dimension || !f->colStart || !f->perm || !f->invPerm) return false;
  if (f->colStart[0] != 0) return false;
  for (int j = 0; j < n; ++j)
    if (f->colStart[j + 1] < f->colStart[j]) return false;
  const int nnz = f->colStart[n];
  if (nnz > f->entryCapacity || (nnz > 0 && !f->rowIndex)) return false;
  for (int p = 0; p < nnz; ++p)
    if (f->rowIndex[p] < 0 || f->rowIndex[p] >= n) return false;
  return true;
}

// Adjacency lists from the pattern: the off-diagonal rows of each column in stored
// order, each once.  Should the pattern not be symmetric, the missing mirror entries
// are appended, so that the graph the elimination works on is always undirected.
void build_adjacency(const CholFactor *f, AdjacencyLists &adj, std::vector<int> &stamp) {
  const int n = f->order;
  for (int v = 0; v < n; ++v) {
    for (int p = f->colStart[v]; p < f->colStart[v + 1]; ++p) {
      const int r = f->rowIndex[p];
      if (r == v || stamp[r] == v + 1) continue;
      stamp[r] = v + 1;
      adj[v].push_back(r);
    }
  }
  std::vector<int> tStart(static_cast<std::size_t>(n) + 1, 0);
  for (int v = 0; v < n; ++v)
    for (int r : adj[v]) ++tStart[r + 1];
  for (int v = 0; v < n; ++v) tStart[v + 1] += tStart[v];
  std::vector<int> tRows(static_cast<std::size_t>(tStart[n]));
  std::vector<int> fill(tStart.begin(), tStart.end() - 1);
  for (int v = 0; v < n; ++v)
    for (int r : adj[v]) tRows[fill[r]++] = v;
  std::fill(stamp.begin(), stamp.end(), 0);
  for (int v = 0; v < n; ++v) {
    for (int r : adj[v]) stamp[r] = v + 1;
    const std::size_t before = adj[v].size();
    for (int q = tStart[v]; q < tStart[v + 1]; ++q)
      if (stamp[tRows[q]] != v + 1) adj[v].push_back(tRows[q]);
    for (std::size_t a = 0; a < before; ++a) stamp[adj[v][a]] = 0;
  }
  std::fill(stamp.begin(), stamp.end(), 0);
}

// Runs the elimination and leaves the order in perm; the adjacency lists of the
// eliminated nodes keep the neighbourhoods that define the columns of L.
void eliminate(int n, AdjacencyLists &adj, int *perm) {
  std::vector<int> position(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    perm[k] = k;
    position[k] = k;
  }
  std::vector<char> mark(static_cast<std::size_t>(n), 0);
  std::vector<char> inSet(static_cast<std::size_t>(n), 0);
  std::vector<int> listed;
  std::vector<int> set;
  listed.reserve(static_cast<std::size_t>(n));
  set.reserve(static_cast<std::size_t>(n));

  int i = 0;
  while (i < n) {
    // a. Smallest degree among the remaining nodes, and every node that has it.
    std::size_t minDeg = SIZE_MAX;
    listed.clear();
    for (int pos = i; pos < n; ++pos) {
      const int v = perm[pos];
      const std::size_t d = adj[v].size();
      if (d < minDeg) {
        minDeg = d;
        listed.clear();
      }
      if (d == minDeg) listed.push_back(v);
    }
    const int pivot = listed[0];

    // b. The pivot and the tied nodes whose neighbourhoods lie inside its closed
    // neighbourhood are eliminated together.
    for (int x : set) inSet[x] = 0;
    set.clear();
    set.push_back(pivot);
    if (listed.size() > 1) {
      mark[pivot] = 1;
      for (int u : adj[pivot]) mark[u] = 1;
      for (std::size_t t = 1; t < listed.size(); ++t) {
        const int x = listed[t];
        bool inside = true;
        for (int u : adj[x])
          if (!mark[u]) {
            inside = false;
            break;
          }
        if (inside) set.push_back(x);
      }
      mark[pivot] = 0;
      for (int u : adj[pivot]) mark[u] = 0;
    }

    // c. The set takes the next positions.
    for (std::size_t t = 0; t < set.size(); ++t) {
      const int x = set[t];
      inSet[x] = 1;
      const int to = i + static_cast<int>(t);
      const int from = position[x];
      const int other = perm[to];
      perm[to] = x;
      position[x] = to;
      perm[from] = other;
      position[other] = from;
    }

    // d. Graph update through the pivot's neighbours: drop the set from their lists
    // and join them into a clique.
    const std::vector<int> &pn = adj[pivot];
    for (std::size_t a = 0; a < pn.size(); ++a) {
      const int u = pn[a];
      if (inSet[u]) continue;
      std::vector<int> &lu = adj[u];
      lu.erase(std::remove_if(lu.begin(), lu.end(), [&](int w) { return inSet[w] != 0; }), lu.end());
      for (int w : lu) mark[w] = 1;
      for (std::size_t b = a + 1; b < pn.size(); ++b) {
        const int w = pn[b];
        if (inSet[w] || mark[w]) continue;
        lu.push_back(w);
        adj[w].push_back(u);
      }
      for (int w : lu) mark[w] = 0;
    }

    i += static_cast<int>(set.size());
  }
}

}  // namespace

int chol_mindeg_order(CholFactor *f) {
  if (!f || f->kind < 0) return KXERR_INTERNAL_ERROR;
  if (f->order == 0) return la_chol_resize(f, 1, 0, 0);
  if (!pattern_is_valid(f)) return KXERR_INTERNAL_ERROR;
  const int n = f->order;
  try {
    AdjacencyLists adj(static_cast<std::size_t>(n));
    {
      std::vector<int> stamp(static_cast<std::size_t>(n), 0);
      build_adjacency(f, adj, stamp);
    }
    // The pattern now lives in the adjacency lists.
    int rc = la_chol_resize(f, 0, n, 0);
    if (rc != 0) return rc;
    eliminate(n, adj, f->perm);

    rc = la_chol_resize(f, 0, n, n);
    if (rc != 0) return rc;
    for (int k = 0; k < n; ++k) f->invPerm[f->perm[k]] = k;

    // Symbolic L: column k holds its diagonal and the later positions of the
    // neighbourhood its node had when it was eliminated.
    long long cap = n;
    int written = 0;
    for (int k = 0; k < n; ++k) {
      std::vector<int> &lv = adj[f->perm[k]];
      int len = 1;
      for (int e : lv)
        if (f->invPerm[e] > k) ++len;
      if (cap <= static_cast<long long>(written) + len + 1) {
        while (cap <= static_cast<long long>(written) + len + 1) cap += n;
        if (cap > INT_MAX) return KXERR_NOT_ENOUGH_MEMORY;
        rc = la_chol_resize(f, 0, n, static_cast<int>(cap));
        if (rc != 0) return rc;
      }
      f->colStart[k] = written;
      f->rowIndex[written++] = k;
      for (int e : lv)
        if (f->invPerm[e] > k) f->rowIndex[written++] = f->invPerm[e];
      std::vector<int>().swap(lv);
    }
    f->colStart[n] = written;
    f->kind = written;

    // Dense tail: the run of trailing columns that are complete lower triangles.
    int tail = n - 1;
    for (int c = n - 1; c >= 0; --c) {
      if (f->colStart[c + 1] - f->colStart[c] != n - c) break;
      tail = c;
    }
    if (f->denseStart < 0 || f->denseStart > tail) f->denseStart = tail;

    rc = la_chol_transpose_pattern(f);
    if (rc == 0) rc = la_chol_transpose_pattern(f);
    if (rc == 0) rc = la_chol_resize(f, 1, n, written);
    return rc;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
