// Big-M rows with one binary each over a common continuous part, and a row that keeps
// at least one of those binaries at 0: the 'sob' pass turns the common part into a new
// column whose lower bound is the k-th smallest big-M ratio, k the number of literals
// the covering row makes true.  A packing row x_1 + ... + x_4 <= 3 over the binaries
// makes one complement true, not two; the optima here are those of an enumeration of
// the integer columns with the LP of the rest solved without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mps_support.h"

using mipfam::feasible;
using mipfam::solve_at;

namespace {

// The model of a file as a dense LP with its column types; false when it cannot be read.
bool read_dense(const std::string &path, kxtest::DenseLp *lp, std::string *types) {
  ::EnvModel em;
  if (KXreadMPSFile(em.model, path.c_str(), 0) != 0) return false;
  int n = 0, m = 0, nz = 0;
  KXgetDimensions(em.model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
  std::vector<int> beg(n + 1), len(n), idx(nz);
  std::vector<double> val(nz);
  std::string rt(m, ' ');
  types->assign(n, ' ');
  lp->c.assign(n, 0.0);
  lp->l.assign(n, 0.0);
  lp->u.assign(n, 0.0);
  lp->b.assign(m, 0.0);
  double objConst = 0.0;
  if (KXgetLPData(em.model, &lp->sense, &objConst, lp->c.data(), lp->b.data(), &rt[0], beg.data(), len.data(),
                  val.data(), idx.data(), lp->l.data(), lp->u.data()) != 0 ||
      KXgetVarType(em.model, &(*types)[0]) != 0)
    return false;
  lp->objConst = objConst;
  // Binaries as integer columns in [0, 1] (their bounds as read).
  for (char &t : *types)
    if (t == 'B') t = 'I';
  lp->types = rt;
  lp->a.assign(m, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int t = beg[j]; t < beg[j] + len[j]; ++t) lp->a[idx[t]][j] += val[t];
  return true;
}

}  // namespace

// min 4w + 3y, w, y in [0, 8], binaries z_0..z_4, -2w - 2y - 100 z_i <= d_i and a
// weighted row that leaves at most three of z_0, z_1, z_2, z_4 at 1.  w + y >= 6 once
// z_2 = 0 and the others are 1: 18 at y = 6.  The reduction once took w + y >= 7
// (the second smallest ratio) and reported 21 as optimal in presolve.
TEST(ApiMipPresolveSobCover, PackingRowOverTheBinariesMakesOneComplementTrue) {
  const double p[5] = {0.10465116279069767, 0.30232558139534882, 0.31395348837209303, 0.046511627906976744,
                       0.23255813953488372};
  const double d[5] = {-14, -18, -12, -10, -16};
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  for (int i = 0; i < 5; ++i) {
    std::vector<double> row(7, 0.0);
    row[0] = row[1] = -2.0;
    row[2 + i] = -100.0;
    a.push_back(row);
    b.push_back(d[i]);
  }
  std::vector<double> knap(7, 0.0);
  for (int i = 0; i < 5; ++i) knap[2 + i] = p[i];
  a.push_back(knap);
  b.push_back(0.9);
  const kxtest::DenseLp lp =
      mipfam::make(KX_MIN, {4, 3, 0, 0, 0, 0, 0}, a, b, "LLLLLL", {0, 0, 0, 0, 0, 0, 0}, {8, 8, 1, 1, 1, 1, 1});
  const std::string types = "CCIIIII";
  // 42: the simple, coefficient and duplicate passes alone; -1 the default; 0 none.
  for (int level : {42, -1, 0}) {
    SCOPED_TRACE(level);
    const mipapi::Result r = solve_at(lp, types, level, false);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 18.0, 1e-7);
    ASSERT_EQ(r.x.size(), 7u);
    EXPECT_TRUE(feasible(lp, types, r.x));
    EXPECT_NEAR(4 * r.x[0] + 3 * r.x[1], r.obj, 1e-7);
  }
}

// Small big-M models of the same shape (see tests/data/README.md): each once lost its
// optimum in this reduction (one was called infeasible).
TEST(ApiMipPresolveSobCover, SmallBigMModelsKeepTheirOptima) {
  struct Case {
    const char *file;
    double optimum;
  };
  const Case cases[] = {
      {"mip_bigm_cover_ref1017.mps", 14.5},
      {"mip_bigm_cover_ref5594.mps", 172.0 / 9.0},
      {"mip_bigm_cover_ref5770.mps", -8.0},
      {"mip_bigm_cover_dq20402.mps", 18.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.file);
    kxtest::DenseLp lp;
    std::string types;
    ASSERT_TRUE(read_dense(mpstest::data_path(k.file), &lp, &types));
    for (int level : {-1, 42}) {
      SCOPED_TRACE(level);
      const mipapi::Result r = solve_at(lp, types, level, false);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      if (r.rc != 0 || r.status != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));
      EXPECT_TRUE(feasible(lp, types, r.x));
    }
  }
}
