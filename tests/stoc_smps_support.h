// Shared pieces of the SMPS tests: the sample sets in tests/data/stoch, stochastic
// information items, and the data of a scenario model for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavor.h"

namespace stocsmps {

inline std::string stoch_file(const std::string &name) { return std::string(KAVOR_TEST_DATA) + "/stoch/" + name; }

inline int info_int(KXmodel m, int code, int k = -1, int *rc = nullptr) {
  int v = -1;
  const int e = KXgetStocInfo(m, code, k, &v);
  if (rc) *rc = e;
  return v;
}

inline double info_dbl(KXmodel m, int code) {
  double v = -1;
  EXPECT_EQ(KXgetStocInfo(m, code, -1, &v), 0) << code;
  return v;
}

inline int read_set(KXmodel m, const std::string &stem) {
  return KXreadSMPSFile(m, stoch_file(stem + ".cor").c_str(), stoch_file(stem + ".time").c_str(),
                        stoch_file(stem + ".stoch").c_str(), 0);
}

// The data of a scenario model: costs, right-hand sides, row types, bounds and the
// dense matrix.
struct ModelData {
  std::vector<double> c, b, l, u, a;
  std::string types;
  int rows = 0, cols = 0;
};

inline ModelData data_of(KXmodel m) {
  ModelData d;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &d.rows), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &d.cols), 0);
  int nnz = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_NONZ, &nnz), 0);
  d.c.resize(d.cols);
  d.b.resize(d.rows);
  d.l.resize(d.cols);
  d.u.resize(d.cols);
  d.types.resize(d.rows);
  std::vector<int> beg(d.cols + 1), len(d.cols), idx(nnz + 1);
  std::vector<double> val(nnz + 1);
  int sense = 0;
  double c0 = 0;
  EXPECT_EQ(KXgetLPData(m, &sense, &c0, d.c.data(), d.b.data(), &d.types[0], beg.data(), len.data(), val.data(),
                        idx.data(), d.l.data(), d.u.data()),
            0);
  d.a.assign(static_cast<size_t>(d.rows) * d.cols, 0.0);
  for (int j = 0; j < d.cols; ++j)
    for (int k = beg[j]; k < beg[j] + len[j]; ++k) d.a[static_cast<size_t>(idx[k]) * d.cols + j] += val[k];
  return d;
}

}  // namespace stocsmps
