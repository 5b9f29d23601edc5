// Flow cuts on cardinality rows: the demand rows that bound the switched flows, and the
// "FLOW" cut of one cardinality row (card_flow_cover.cpp).
#pragma once

#include <vector>

namespace sepimpl {
struct Env;
}

// Per flow column its demand row: ref r + 1 (the row's other columns of positive
// coefficient cover the demand while the flow is off), -(r + 1) (the whole row),
// -(m + 1 + r) (the row's other columns and (u_x - D) times the switch), 0 none; the
// flow's slack F at the point; per row the demand D left at the lower bounds.
struct CardCapacityRefs {
  std::vector<int> ref;
  std::vector<double> slack;
  std::vector<double> residual;
};
void card_capacity_refs(const sepimpl::Env &E, CardCapacityRefs &C);

// The "FLOW" cut of cardinality row r read with multiplier mu (sum mu a y <= mu b):
// 1 added, 0 none, -1 refused.  rowDone (or null) receives the rows used.
int card_flow_cut(const sepimpl::Env &E, const CardCapacityRefs &C, int r, double mu, double minViol, int *count,
                  int limit, int *rowDone);
