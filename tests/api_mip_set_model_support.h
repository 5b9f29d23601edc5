// A MIP with sets and semicontinuous columns as the tests hand it to the library: its
// rows and columns, the sets, the semicontinuous columns and the known optimum; the
// load, and the check of a solve against the optimum and everything the point must meet.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace mipapi {

struct SetModel {
  kxtest::DenseLp lp;
  std::string types;
  std::vector<char> setTypes;
  std::vector<int> setCard;
  std::vector<std::vector<int>> sets;
  std::vector<int> scCols;
  std::vector<double> scLow, scUp;
  double optimum = 0.0;
};

// Loads s into m: rows, column types, sets and semicontinuous columns; the first
// failing call's code, or 0.
inline int load(KXmodel m, const SetModel &s) {
  if (const int rc = load_mip(m, s.lp, s.types)) return rc;
  std::vector<int> beg{0}, members;
  for (const std::vector<int> &set : s.sets) {
    members.insert(members.end(), set.begin(), set.end());
    beg.push_back(static_cast<int>(members.size()));
  }
  if (const int rc = KXloadSETSData(m, static_cast<int>(s.sets.size()), s.setTypes.data(), s.setCard.data(),
                                    beg.data(), members.data()))
    return rc;
  return KXloadSemiContData(m, static_cast<int>(s.scCols.size()), s.scCols.data(), s.scLow.data(), s.scUp.data());
}

// Positions in `set` of the members of x away from 0.
inline std::vector<int> nonzeros(const std::vector<double> &x, const std::vector<int> &set) {
  std::vector<int> pos;
  for (size_t t = 0; t < set.size(); ++t)
    if (std::fabs(x[static_cast<size_t>(set[t])]) > 1e-6) pos.push_back(static_cast<int>(t));
  return pos;
}

// Expects r to be s's optimum: status, objective, and a point that meets the rows,
// bounds, integrality, sets and semicontinuous ranges of s.
inline void expect_optimum(const SetModel &s, const Result &r) {
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, s.optimum, 1e-6);
  const size_t n = s.lp.c.size();
  ASSERT_EQ(r.x.size(), n);
  double obj = 0.0;
  for (size_t j = 0; j < n; ++j) obj += s.lp.c[j] * r.x[j];
  EXPECT_NEAR(obj, r.obj, 1e-6);
  expect_rows_met(s.lp, r.x, "rows");
  for (size_t j = 0; j < n; ++j) {
    EXPECT_GE(r.x[j], s.lp.l[j] - 1e-6) << "x" << j;
    EXPECT_LE(r.x[j], s.lp.u[j] + 1e-6) << "x" << j;
    if (s.types[j] != 'C') {
      EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << "x" << j;
    }
  }
  for (size_t k = 0; k < s.sets.size(); ++k) {
    const std::vector<int> nz = nonzeros(r.x, s.sets[k]);
    switch (s.setTypes[k]) {
      case 1: EXPECT_LE(nz.size(), 1u) << "set " << k; break;
      case 2:
        EXPECT_LE(nz.size(), 2u) << "set " << k;
        if (nz.size() == 2) {
          EXPECT_EQ(nz[1] - nz[0], 1) << "set " << k;
        }
        break;
      case 3: {
        ASSERT_EQ(nz.size(), 1u) << "set " << k;
        EXPECT_NEAR(r.x[static_cast<size_t>(s.sets[k][static_cast<size_t>(nz[0])])], 1.0, 1e-6) << "set " << k;
        break;
      }
      default: EXPECT_LE(static_cast<int>(nz.size()), s.setCard[k]) << "set " << k;
    }
  }
  for (size_t k = 0; k < s.scCols.size(); ++k) {
    const double v = r.x[static_cast<size_t>(s.scCols[k])];
    EXPECT_TRUE(std::fabs(v) <= 1e-6 || (v >= s.scLow[k] - 1e-6 && v <= s.scUp[k] + 1e-6))
        << "x" << s.scCols[k] << " = " << v;
  }
}

// Solves s under each setting and checks every answer against the optimum.
inline void solve_under(const SetModel &s, const std::vector<Setting> &settings) {
  for (const Setting &set : settings) {
    SCOPED_TRACE(set.name);
    EnvModel em;
    ASSERT_EQ(load(em.model, s), 0);
    ASSERT_EQ(apply(em.model, set), 0);
    expect_optimum(s, solve(em.model));
  }
}

}  // namespace mipapi
