// Loading a QP given column by column, shared by the QP verdict tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kavor.h"

// Loads min constant + c'x + 1/2 x'Qx over the rows of b and types, with the columns'
// (row, value) entries in cols and the terms (i, j, v), i <= j, of Q in q.
inline void load_qp_columns(KXmodel m, double constant, const std::vector<double> &c,
                            const std::vector<double> &b, const std::string &types,
                            const std::vector<std::vector<std::pair<int, double>>> &cols,
                            const std::vector<double> &l, const std::vector<double> &u,
                            const std::vector<std::tuple<int, int, double>> &q) {
  std::vector<int> beg, idx;
  std::vector<double> val;
  for (const auto &col : cols) {
    beg.push_back(static_cast<int>(idx.size()));
    for (const auto &e : col) {
      idx.push_back(e.first);
      val.push_back(e.second);
    }
  }
  beg.push_back(static_cast<int>(idx.size()));
  ASSERT_EQ(KXloadLPData(m, static_cast<int>(b.size()), static_cast<int>(c.size()), KX_MIN,
                         constant, c.data(), b.data(), types.c_str(), static_cast<int>(idx.size()),
                         beg.data(), nullptr, val.data(), idx.data(), l.data(), u.data()),
            0);
  std::vector<int> rows, c1, c2;
  std::vector<double> qv;
  for (const auto &e : q) {
    rows.push_back(-1);
    c1.push_back(std::get<0>(e));
    c2.push_back(std::get<1>(e));
    qv.push_back(std::get<2>(e));
  }
  ASSERT_EQ(KXloadQCData(m, static_cast<int>(qv.size()), rows.data(), c1.data(), c2.data(),
                         qv.data()),
            0);
}
