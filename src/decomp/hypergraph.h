// Balanced k-way partition of a hypergraph by Fiduccia-Mattheyses refinement.
#pragma once

#include <vector>

// A hypergraph with unit cell and edge weights: the cells of edge e are
// edgeCells[edgeStart[e] .. edgeStart[e+1]), the edges of cell c (increasing edge
// index) cellEdges[cellStart[c] .. cellStart[c+1]).
struct HgGraph {
  int nCells = 0, nEdges = 0;
  std::vector<int> edgeStart, edgeCells, cellStart, cellEdges;
};

// Builds the cell lists of g from its edge lists.
void hg_build_cell_lists(HgGraph *g);

// The result: the part of every cell and, per edge, the number of its pins in each part
// (edgeCount[e * k + p]).
struct HgPartition {
  std::vector<int> part;
  std::vector<int> edgeCount;
  int cut = 0;
};

// Splits the cells into k parts whose weights stay within the balance tolerance while
// keeping the number of cut edges small.  The random start comes from a generator of
// the call's own, seeded with seed.  0, 2001, or 2015 when a part cannot receive a cell.
int hg_partition(const HgGraph &g, int k, double tol, unsigned seed, HgPartition *out);
