// The records of the lifted flow cover engine: the flow set of one row and the cut
// built from it.  The separator keeps one of each in the family's scratch so that the
// per-row calls reuse their arrays; FlowSet::resize puts every array back to zeros.
#pragma once

#include <vector>

namespace flowsep {

// The flow set of one row.
struct FlowSet {
  int K = 0;
  double b = 0.0;
  double lambda = 0.0;
  std::vector<double> coef, cap, flow, bval, shift, ratio, alpha, beta, rho, ucap;
  std::vector<int> column, sign, bin, status, cov, ex;
  void resize(int k);
};

// The cut of a separator, in less-or-equal form over columns and slack terms.
struct FlowCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0.0;
  void clear() {
    cols.clear();
    coefs.clear();
    rhs = 0.0;
  }
};

}  // namespace flowsep
