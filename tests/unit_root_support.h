// A small model made into the branch-and-bound records the structure passes work on:
// the row-activity record with its activities computed from the bounds, the
// integer-column record, and the arrays the classification fills.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "mip/prop/bb_ipdata.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/prop/row_class.h"

namespace roottest {

struct Records {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  BbLpData d;
  BbIpData ip{};
  std::vector<int> setRowOf, priority;
  std::vector<double> rowWork;
  int nSetRows = -1, maxCover = -1, infeasible = 0;

  // types: one character per column ('B' binary in [0, 1], 'I' integer, 'C').
  Records(const kxtest::DenseLp &lp, const std::string &types, double zt = 1e-10) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    EXPECT_EQ(kxtest::load(m, lp), 0);
    std::string t = types;
    for (char &c : t)
      if (c == 'B') c = 'I';
    EXPECT_EQ(KXloadVarType(m, t.c_str()), 0);
    EXPECT_EQ(prop_lpdata_build(m, 1, 1, &d, 0, 0, 0, 0.0, 0, 1), 0);
    d.coefTol = zt;
    d.objModel = m;
    EXPECT_EQ(prop_ipdata_build(m, &d, 1, 0, 0, 1e-10, 1e-6, &ip, 1, nullptr), 0);
    ip.intColFlags = d.colFlags.data();
    setRowOf.assign(d.nCols + 1, 0);
    priority.assign(d.nCols + 1, 0);
    rowWork.assign(d.nRows + 1, 0.0);
    recompute();
  }
  ~Records() {
    prop_lpdata_free(&d);
    prop_ipdata_free(&ip);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  void recompute() {
    EXPECT_EQ(prop_activity_recompute(&d, m, rowWork.data(), 0, d.lower.data(), d.upper.data(),
                                      ip.colToInt, ip.intLower, ip.intUpper),
              1);
  }
  // Classifies every row against the record's bounds and right-hand sides.
  int classify(int allowBalance = 0, bool withPriority = true) {
    return prop_classify_all_rows(&d, m, d.rowClass.data(), &nSetRows, &maxCover, 1e-7, 1e-10,
                                  allowBalance, ip.colToInt, ip.intLower, ip.intUpper,
                                  withPriority ? priority.data() : nullptr, &infeasible,
                                  d.lower.data(), d.upper.data(), d.rhs.data(), 0, nullptr,
                                  setRowOf.data());
  }
};

// A model of one row over columns of the given types and bounds.
inline kxtest::DenseLp one_row(const std::vector<double> &a, char sense, double rhs,
                               const std::vector<double> &l, const std::vector<double> &u) {
  kxtest::DenseLp lp;
  lp.c.assign(a.size(), 0.0);
  lp.a = {a};
  lp.b = {rhs};
  lp.types = std::string(1, sense);
  lp.l = l;
  lp.u = u;
  return lp;
}

}  // namespace roottest
