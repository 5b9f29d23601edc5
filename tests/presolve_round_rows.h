// Hand-built row-activity records for the presolve rounding tests: rows given as a
// sense, a right-hand side and (column, coefficient) terms.
#pragma once

#include <utility>
#include <vector>

#include "mip/heur/presolve_round/presolve_round.h"

namespace rndtest {

struct Row {
  char type;
  double rhs;
  std::vector<std::pair<int, double>> terms;
  int cls = 9;
  unsigned flags = 0;
};

// The record of n columns and the given rows: both matrices, senses, classes and row
// flags, with the flag arrays one entry longer than the rows and columns; the
// right-hand sides go to rhs when it is given.
inline BbLpData rows_record(int n, const std::vector<Row> &rows, std::vector<double> *rhs = nullptr) {
  BbLpData lp;
  lp.nCols = n;
  lp.nRows = static_cast<int>(rows.size());
  lp.colMatrix.assign(n, {});
  lp.rowMatrix.assign(rows.size(), {});
  lp.colClass.assign(n, 0);
  lp.objSign = 1.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    lp.rowSense.push_back(prop_sense_of_type(rows[i].type));
    lp.rowClass.push_back(static_cast<unsigned char>(rows[i].cls));
    lp.rowFlags.push_back(rows[i].flags);
    if (rhs) rhs->push_back(rows[i].rhs);
    for (const auto &t : rows[i].terms) {
      lp.rowMatrix[i].push_back(BbEntry{t.first, t.second});
      lp.colMatrix[t.first].push_back(BbEntry{static_cast<int>(i), t.second});
    }
  }
  lp.rowFlags.push_back(0);
  lp.rowFlags2.assign(rows.size() + 1, 0);
  lp.colFlags.assign(static_cast<size_t>(n) + 1, 0);
  return lp;
}

}  // namespace rndtest
