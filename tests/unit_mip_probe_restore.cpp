// A whole branch-and-bound run on the caller's own model: probing strengthens rows of
// the record and of the working model on the way, and at the end the working model's
// matrix, right-hand sides, row types and bounds are those of a fresh read of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

struct Dense {
  int n = 0, m = 0;
  std::vector<double> a, b, l, u;
  std::string types;
};

Dense read_dense(KXmodel model) {
  Dense d;
  int nz = 0;
  EXPECT_EQ(KXgetDimensions(model, &d.n, &d.m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
  std::vector<int> beg(static_cast<size_t>(d.n) + 1), len(static_cast<size_t>(d.n)), idx(static_cast<size_t>(nz) + 1);
  std::vector<double> val(static_cast<size_t>(nz) + 1), c(static_cast<size_t>(d.n));
  d.b.resize(static_cast<size_t>(d.m));
  d.l.resize(static_cast<size_t>(d.n));
  d.u.resize(static_cast<size_t>(d.n));
  d.types.assign(static_cast<size_t>(d.m), ' ');
  EXPECT_EQ(KXgetLPData(model, nullptr, nullptr, c.data(), d.b.data(), &d.types[0], beg.data(), len.data(),
                        val.data(), idx.data(), d.l.data(), d.u.data()),
            0);
  d.a.assign(static_cast<size_t>(d.n) * d.m, 0.0);
  for (int j = 0; j < d.n; ++j)
    for (int p = beg[j]; p < beg[j] + len[j]; ++p) d.a[static_cast<size_t>(idx[p]) * d.n + j] += val[p];
  return d;
}

// Solves the file's model with the branch-and-bound driver on the model itself and
// compares the model with a fresh read afterwards.
void solve_and_compare(const std::string &path, double optimum) {
  MipWork t;
  ASSERT_EQ(KXreadMPSFile(t.m, path.c_str(), 0), 0);
  const Dense before = read_dense(t.m);
  ASSERT_EQ(t.setup(), 0);
  ASSERT_EQ(mip_bnb_driver(t.ctx, 1), 0);
  EXPECT_NEAR(t.ctx->incumbent_obj, optimum, 1e-6);
  // Probing changed rows of the run: the record holds strengthened coefficients.
  const BbLpData &lp = t.ctx->lpdata;
  int changed = 0;
  for (int i = 0; i < before.m && i < static_cast<int>(lp.rowMatrix.size()); ++i) {
    std::vector<double> row(static_cast<size_t>(before.n), 0.0);
    for (const BbEntry &e : lp.rowMatrix[i])
      if (e.index < before.n) row[e.index] += e.value;
    for (int j = 0; j < before.n; ++j)
      if (row[j] != before.a[static_cast<size_t>(i) * before.n + j]) ++changed;
  }
  EXPECT_GT(changed, 0) << "the run strengthened no coefficient, so the restore is not exercised";
  EnvModel fresh;
  ASSERT_EQ(KXreadMPSFile(fresh.model, path.c_str(), 0), 0);
  const Dense want = read_dense(fresh.model), got = read_dense(t.m);
  ASSERT_EQ(got.n, want.n);
  ASSERT_EQ(got.m, want.m);
  EXPECT_EQ(got.types, want.types);
  for (int i = 0; i < want.m; ++i) EXPECT_EQ(got.b[i], want.b[i]) << "rhs " << i;
  for (int j = 0; j < want.n; ++j) {
    EXPECT_EQ(got.l[j], want.l[j]) << "lower " << j;
    EXPECT_EQ(got.u[j], want.u[j]) << "upper " << j;
  }
  int diff = 0;
  for (size_t p = 0; p < want.a.size(); ++p)
    if (got.a[p] != want.a[p]) ++diff;
  EXPECT_EQ(diff, 0) << "matrix entries that differ from the file";
}

}  // namespace

TEST(ProbeRestore, P0033ModelIsAsReadAfterTheRun) {
  solve_and_compare(mpstest::data_path("p0033.mps"), 3089.0);
}

TEST(ProbeRestore, LseuModelIsAsReadAfterTheRun) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  solve_and_compare(std::string(root) + "/mip/lseu.mps", 1120.0);
}

// The optima stand with probing in the node cut loop switched off (bit 4 of the tree
// level) as well as with the default level.
TEST(ProbeRestore, OptimaWithAndWithoutRootProbing) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const struct {
    const char *name;
    double optimum;
  } models[] = {{"p0033", 3089},      {"flugpl", 1201500}, {"egout", 568.1007},
                {"lseu", 1120},       {"mod008", 307},     {"stein27", 18}};
  for (const auto &md : models)
    for (int level : {686, 682}) {
      SCOPED_TRACE(std::string(md.name) + " " + std::to_string(level));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, (std::string(root) + "/mip/" + md.name + ".mps").c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, level), 0);
      int st = -1;
      ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
      EXPECT_EQ(st, KX_STATUS_OPTIMAL);
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
      EXPECT_LE(std::fabs(obj - md.optimum), 1e-6 * std::max(1.0, std::fabs(md.optimum))) << obj;
    }
}
