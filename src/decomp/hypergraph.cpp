// Hypergraph partitioner: a random balanced start, then passes in which every cell
// may move once, moves chosen greedily from gain buckets kept for every ordered pair
// of parts; after each pass only the best prefix of its moves is kept.
#include "decomp/hypergraph.h"

#include <algorithm>
#include <new>
#include <random>

#include "kavor.h"

namespace {

// Weight and count both change by one per cell. The bounds lower and upper are set once from the
// tolerance and then travel with the copies each pass works on.
struct HgPart {
  int count = 0, upper = 0, lower = 0, weight = 0;
  double share = 0.0;
};

// One tentative move of a pass, with the gain it had when chosen; the log of these is later summed
// to find the prefix worth keeping.
struct HgMove {
  int cell, from, to, gain;
};

// Gain buckets of every ordered pair of parts (p, q), q != p.  An entry is one cell and
// one destination; entries are linked in doubly linked lists per bucket.
struct Buckets {
  // G shifts gains to bucket numbers: with G = 3 there are nb = 7 buckets, gain -3 goes to 0, gain
  // 0 to 3 and gain 3 to 6.
  int k = 0, G = 0, nb = 0;
  std::vector<int> head;      // (p * k + q) * nb + bucket
  std::vector<int> top, low, occupied;  // per list
  std::vector<int> prev, next, bucketOf;  // per entry (cell * k + q); bucketOf -1: not filed

  // Also empties the structure at the start of each pass. Memory grows with k * k * (2G + 1) for
  // the heads and with nCells * k for the entries.
  void init(int nCells, int parts, int gainOffset) {
    k = parts;
    G = gainOffset;
    nb = 2 * G + 1;
    head.assign(static_cast<size_t>(k) * k * nb, -1);
    top.assign(static_cast<size_t>(k) * k, -1);
    low.assign(static_cast<size_t>(k) * k, -1);
    occupied.assign(static_cast<size_t>(k) * k, 0);
    prev.assign(static_cast<size_t>(nCells) * k, -1);
    next.assign(static_cast<size_t>(nCells) * k, -1);
    bucketOf.assign(static_cast<size_t>(nCells) * k, -1);
  }
  int &h(int list, int b) { return head[static_cast<size_t>(list) * nb + b]; }
  void file(int cell, int p, int q, int gain) {
    const int e = cell * k + q, list = p * k + q, b = std::min(std::max(gain + G, 0), nb - 1);
    int &hd = h(list, b);
    // Filing into an empty bucket is the one case that can change occupied, top or low.
    if (hd < 0) {
      ++occupied[list];
      if (top[list] < b) top[list] = b;
      if (low[list] < 0 || low[list] > b) low[list] = b;
    }
    // New entries go to the front, so among equal gains the cell filed last is taken first.
    prev[e] = -1;
    next[e] = hd;
    if (hd >= 0) prev[hd] = e;
    hd = e;
    bucketOf[e] = b;
  }
  // p must be the part under which the entry was filed, because it selects the list. An entry that
  // is not filed is ignored.
  void unfile(int cell, int p, int q) {
    const int e = cell * k + q, list = p * k + q, b = bucketOf[e];
    if (b < 0) return;
    if (prev[e] >= 0) next[prev[e]] = next[e];
    else h(list, b) = next[e];
    if (next[e] >= 0) prev[next[e]] = prev[e];
    bucketOf[e] = -1;
    if (h(list, b) < 0) {
      if (--occupied[list] == 0) {
        top[list] = low[list] = -1;
      } else {
        while (top[list] > low[list] && h(list, top[list]) < 0) --top[list];
      }
    }
  }
};

// Working state of one pass. For a part q other than the cell's own, conn counts the edges that
// moving the cell to q would make whole; for its own part it counts the whole edges the move would
// cut.
struct Pass {
  const HgGraph &g;
  int k;
  std::vector<int> wpart, locked, conn, wcount;  // conn and wcount: k per cell or edge
  std::vector<HgPart> wparts;
  Buckets bk;

  Pass(const HgGraph &graph, int parts) : g(graph), k(parts) {}

  // The expected drop in the cut: two edges made whole and one broken give 2 - 1 = 1.
  int gain(int c, int q) const { return conn[c * k + q] - conn[c * k + wpart[c]]; }
  void file_all(int c) {
    for (int q = 0; q < k; ++q)
      if (q != wpart[c]) bk.file(c, wpart[c], q, gain(c, q));
  }
  void unfile_all(int c) {
    for (int q = 0; q < k; ++q)
      if (q != wpart[c]) bk.unfile(c, wpart[c], q);
  }
  int size(int e) const { return g.edgeStart[e + 1] - g.edgeStart[e]; }
  // For an edge lying entirely in part, apart from the moved cell. The conn value of a cell's own
  // part enters its gain to every destination, so all its entries are refiled.
  void whole_edge(int e, int moved, int part, int delta) {
    for (int p = g.edgeStart[e]; p < g.edgeStart[e + 1]; ++p) {
      const int x = g.edgeCells[p];
      if (x == moved || locked[x]) continue;
      unfile_all(x);
      conn[x * k + part] += delta;
      file_all(x);
    }
  }
  // For an edge with exactly one cell outside part. That cell's gain changes for this destination
  // alone, so one entry is refiled; if the cell is locked, nothing happens.
  void single_outside(int e, int moved, int part, int delta) {
    for (int p = g.edgeStart[e]; p < g.edgeStart[e + 1]; ++p) {
      const int u = g.edgeCells[p];
      if (u == moved || locked[u] || wpart[u] == part) continue;
      bk.unfile(u, wpart[u], part);
      conn[u * k + part] += delta;
      bk.file(u, wpart[u], part, gain(u, part));
      return;
    }
  }
  // The move choice: the first list reaching the highest bucket, with balance bounds or
  // without them.  Returns the cell (and its list) or -1.
  int select(bool bounded, int *from, int *to) {
    int best = 0, cell = -1;
    for (int p = 0; p < k; ++p) {
      if (bounded && wparts[p].weight <= wparts[p].lower) continue;
      for (int q = 0; q < k; ++q) {
        if (q == p || (bounded && wparts[q].weight >= wparts[q].upper)) continue;
        const int list = p * k + q, t = bk.top[list];
        // An empty list has top -1. Requiring a strictly higher bucket gives ties to the earlier
        // pair of parts.
        if (t <= 0 || t <= best) continue;
        const int e = bk.h(list, t);
        if (e < 0) continue;
        // Entry numbers are cell * k + q with q < k, so the division recovers the cell.
        const int c = e / k;
        if (bounded && (wparts[p].weight - 1 < wparts[p].lower || wparts[q].weight + 1 > wparts[q].upper))
          continue;
        best = t;
        cell = c;
        *from = p;
        *to = q;
      }
    }
    return cell;
  }
};

}  // namespace

// A counting sort that needs edgeStart and edgeCells filled. Counts are stored one place to the
// right, so cells with 2, 0 and 3 edges give cellStart 0, 2, 2, 5. Walking the edges in order
// keeps each cell's list increasing.
void hg_build_cell_lists(HgGraph *g) {
  g->cellStart.assign(static_cast<size_t>(g->nCells) + 1, 0);
  for (int e = 0; e < g->nEdges; ++e)
    for (int p = g->edgeStart[e]; p < g->edgeStart[e + 1]; ++p) ++g->cellStart[g->edgeCells[p] + 1];
  for (int c = 0; c < g->nCells; ++c) g->cellStart[c + 1] += g->cellStart[c];
  g->cellEdges.assign(g->edgeCells.size(), 0);
  std::vector<int> fill(g->cellStart.begin(), g->cellStart.end() - 1);
  for (int e = 0; e < g->nEdges; ++e)
    for (int p = g->edgeStart[e]; p < g->edgeStart[e + 1]; ++p) g->cellEdges[fill[g->edgeCells[p]]++] = e;
}

// The cell lists of g must be built beforehand. The partition in out changes between passes and
// matches the moves accepted so far; out->cut is written on success alone.
int hg_partition(const HgGraph &g, int k, double tol, unsigned seed, HgPartition *out) {
  const int nc = g.nCells, ne = g.nEdges;
  // Parts of fewer than one cell cannot be balanced; this is known before the per-part
  // arrays (one count per edge and part) are made, which for a large k would be huge.
  if (k < 1 || k > nc) return KXERR_INTERNAL_ERROR;
  try {
    std::mt19937 rng(seed);
    std::vector<HgPart> parts(static_cast<size_t>(k));
    out->part.assign(static_cast<size_t>(nc), 0);
    out->edgeCount.assign(static_cast<size_t>(ne) * k, 0);
    int maxDegree = 0;
    for (int c = 0; c < nc; ++c) maxDegree = std::max(maxDegree, g.cellStart[c + 1] - g.cellStart[c]);
    // Start: each cell to a least-weight part chosen at random.
    std::vector<int> least;
    for (int p = 0; p < k; ++p) parts[p].share = 1.0 / k;
    for (int c = 0; c < nc; ++c) {
      // Filling a lightest part each time keeps the start weights within one of each other: 10
      // cells in 3 parts end as 4, 3 and 3 in some order.
      int w = parts[0].weight;
      for (int p = 1; p < k; ++p) w = std::min(w, parts[p].weight);
      least.clear();
      for (int p = 0; p < k; ++p)
        if (parts[p].weight == w) least.push_back(p);
      const long long r = static_cast<long long>(rng() % 32768u);
      const int cnt = static_cast<int>(least.size());
      // Scales r from 0..32767 to an index into least: cnt = 3 and r = 20000 give 60000 / 32768 =
      // 1. The product is formed in long long, as it may exceed an int.
      const int p = least[static_cast<size_t>(std::min(static_cast<int>(cnt * r / 32768), cnt - 1))];
      out->part[c] = p;
      parts[p].weight += 1;
      parts[p].count += 1;
      for (int i = g.cellStart[c]; i < g.cellStart[c + 1]; ++i) out->edgeCount[static_cast<size_t>(g.cellEdges[i]) * k + p] += 1;
    }
    // Balance bounds.
    const double T = parts[0].share * nc;
    if (T < 1.0) return KXERR_INTERNAL_ERROR;
    // With 12 cells, 3 parts and tol 0.1, T is 4, upper int(5.4) = 5 and lower int(2.6) = 2. If a
    // part is over its upper bound, tol grows by 0.05 and both bounds are recomputed, as long as
    // tol stays within 1.
    for (;;) {
      bool over = false;
      for (HgPart &p : parts) {
        p.upper = static_cast<int>((1.0 + tol) * T + 1.0);
        p.lower = static_cast<int>((1.0 - tol) * T - 1.0);
        over = over || p.weight > p.upper;
      }
      if (!over || tol + 0.05 > 1.0) break;
      tol += 0.05;
    }
    auto edge_size = [&](int e) { return g.edgeStart[e + 1] - g.edgeStart[e]; };
    // Starts from all edges and takes off each one whose pins lie in a single part; an edge
    // without pins matches at once and is not cut.
    int cut = ne;
    for (int e = 0; e < ne; ++e)
      for (int p = 0; p < k; ++p)
        if (out->edgeCount[static_cast<size_t>(e) * k + p] == edge_size(e)) {
          --cut;
          break;
        }
    Pass ps(g, k);
    ps.bk.init(nc, k, std::max(maxDegree, 1));
    std::vector<HgMove> log;
    log.reserve(static_cast<size_t>(nc));
    // Besides the cap of 200, the loop ends when no prefix has a positive gain or the recounted
    // cut fails to drop.
    for (int pass = 0; pass < 200 && cut > 0 && k > 1; ++pass) {
      // 1-2. Working state and gains.
      ps.wparts = parts;
      ps.wcount = out->edgeCount;
      ps.wpart = out->part;
      ps.locked.assign(static_cast<size_t>(nc), 0);
      ps.conn.assign(static_cast<size_t>(nc) * k, 0);
      ps.bk.init(nc, k, std::max(maxDegree, 1));
      for (int c = 0; c < nc; ++c) {
        const int p = ps.wpart[c];
        for (int i = g.cellStart[c]; i < g.cellStart[c + 1]; ++i) {
          const int e = g.cellEdges[i], sz = edge_size(e);
          const int *cnt = &ps.wcount[static_cast<size_t>(e) * k];
          // The cell is the edge's sole pin in p. In an edge of 4 pins with the other 3 in q,
          // moving it there makes the edge whole; a 2 and 2 split adds nothing.
          if (cnt[p] == 1) {
            for (int q = 0; q < k; ++q)
              if (q != p && cnt[q] == sz - 1) {
                ps.conn[c * k + q] += 1;
                break;
              }
          } else if (cnt[p] == sz) {
            ps.conn[c * k + p] += 1;
          }
        }
        ps.file_all(c);
      }
      // 3. Moves.
      log.clear();
      for (int step = 0; step < nc; ++step) {
        int p = -1, q = -1;
        int c = ps.select(true, &p, &q);
        const bool move = c >= 0;
        // When balance blocks every candidate, the best cell regardless of balance is locked where
        // it is. This takes its entries off the lists, so that others can come to the top, and
        // nothing is logged.
        if (!move) c = ps.select(false, &p, &q);
        if (c < 0) continue;
        // Must come before wpart[c] changes, since the lists are found through the cell's present
        // part.
        ps.unfile_all(c);
        ps.locked[c] = 1;
        if (!move) continue;
        log.push_back({c, p, q, ps.gain(c, q)});
        ps.wparts[p].weight -= 1;
        ps.wparts[p].count -= 1;
        ps.wparts[q].weight += 1;
        ps.wparts[q].count += 1;
        for (int i = g.cellStart[c]; i < g.cellStart[c + 1]; ++i) {
          const int e = g.cellEdges[i], sz = edge_size(e);
          int *cnt = &ps.wcount[static_cast<size_t>(e) * k];
          // The tests on p need the counts before the move, those on q the counts after it.
          // Leaving a whole edge removes the penalty from its other cells; leaving an edge with
          // one outsider takes away that outsider's chance to complete it in p.
          if (cnt[p] == sz) ps.whole_edge(e, c, p, -1);
          else if (sz - cnt[p] == 1) ps.single_outside(e, c, p, -1);
          cnt[p] -= 1;
          cnt[q] += 1;
          ps.wpart[c] = q;
          if (cnt[q] == sz) ps.whole_edge(e, c, q, 1);
          else if (sz - cnt[q] == 1) ps.single_outside(e, c, q, 1);
        }
      }
      // 4. The best prefix.
      int sum = 0, best = 0, bestAt = -1;
      // Gains 2, -1, 3, -2 sum to 2, 1, 4, 2, so the first three moves are kept. A dip is accepted
      // if later moves repay it, and on equal sums the shorter prefix wins.
      for (size_t i = 0; i < log.size(); ++i) {
        sum += log[i].gain;
        if (sum > best) {
          best = sum;
          bestAt = static_cast<int>(i);
        }
      }
      if (bestAt < 0) break;
      // A cell moves at most once per pass, so the logged from is still its part in out.
      for (int i = 0; i <= bestAt; ++i) {
        const HgMove &mv = log[static_cast<size_t>(i)];
        out->part[mv.cell] = mv.to;
        parts[mv.from].weight -= 1;
        parts[mv.from].count -= 1;
        parts[mv.to].weight += 1;
        parts[mv.to].count += 1;
        for (int j = g.cellStart[mv.cell]; j < g.cellStart[mv.cell + 1]; ++j) {
          int *cnt = &out->edgeCount[static_cast<size_t>(g.cellEdges[j]) * k];
          cnt[mv.from] -= 1;
          cnt[mv.to] += 1;
        }
      }
      // The gains of a k-way pass need not add up exactly: the cut is counted again.
      int now = ne;
      for (int e = 0; e < ne; ++e)
        for (int p = 0; p < k; ++p)
          if (out->edgeCount[static_cast<size_t>(e) * k + p] == edge_size(e)) {
            --now;
            break;
          }
      const bool improved = now < cut;
      // The prefix is already applied, so the recount is stored even when it brings no
      // improvement, keeping cut in step with out->part.
      cut = now;
      if (!improved) break;
    }
    out->cut = cut;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
