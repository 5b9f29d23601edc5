// Netlib LPs read from MPS files and solved through KXoptimize with the default
// method, checked against their known optima; and bases written with KXwriteBasis
// and read back with KXreadBasis into a fresh copy of a model, from which the simplex
// restarts at the optimum.  The models of tests/data always run; the small models of
// $KAVOR_DATA_DIR/lp (with its optima.tsv) run when that setting is given.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

// The models of the netlib set that solve in well under a second each (measured with
// bench_lp, dual simplex, default options); the larger ones (80bau3b, d2q06c, fit2p)
// are left to the benchmark.
const char *const kSmallModels[] = {
    "25fv47", "adlittle", "afiro",  "agg",    "bandm",    "blend",  "boeing2", "bore3d",
    "brandy", "capri",    "degen2", "e226",   "etamacro", "finnis", "israel",  "kb2",
    "lotfi",  "perold",   "pilot4", "recipe", "sc105",    "sc205",  "sc50a",   "sc50b",
    "scagr7", "scfxm1",   "scorpion", "sctap2", "share1b", "share2b", "ship04s", "stocfor1"};

double rel_error(double value, double optimum) {
  return std::fabs(value - optimum) / std::max(1.0, std::fabs(optimum));
}

bool have_data_dir() {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  return root && *root;
}

struct Solved {
  int rc = -1, status = -1, iterations = -1, method = -1;
  double obj = NAN, pinf = NAN;
};

Solved optimize(KXmodel m, int method) {
  Solved s;
  s.rc = KXoptimize(m, method, &s.status);
  EXPECT_EQ(0, KXgetObjective(m, &s.obj));
  EXPECT_EQ(0, KXgetInfo(m, KX_IINFO_SIM_ITER, &s.iterations));
  EXPECT_EQ(0, KXgetInfo(m, KX_IINFO_METHOD, &s.method));
  EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_PINFEAS, &s.pinf));
  return s;
}

// Reads the file into the model and solves it with the default method.
void expect_optimum(KXmodel m, const std::string &path, double optimum) {
  ASSERT_EQ(0, KXreadMPSFile(m, path.c_str(), 1)) << path;
  const Solved s = optimize(m, KX_METHOD_AUTO);
  EXPECT_EQ(0, s.rc);
  EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, s.status);
  EXPECT_EQ(KX_METHOD_DUAL_SIMPLEX, s.method);  // the LP driver's choice for AUTO
  EXPECT_LT(s.pinf, 1e-6);
  EXPECT_LT(rel_error(s.obj, optimum), 1e-6) << "objective " << s.obj << ", optimum " << optimum;
}

TEST(MpsNetlibSolve, DefaultMethodReachesTheKnownOptima) {
  {
    SCOPED_TRACE("tests/data afiro");
    EnvModel em;
    expect_optimum(em.model, data_path("afiro.mps"), -4.6475314286e+02);
  }
  {
    SCOPED_TRACE("tests/data sc50b");
    EnvModel em;
    expect_optimum(em.model, data_path("sc50b.mps"), -7.0e+01);
  }
  if (!have_data_dir()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("lp", &dir);
  ASSERT_FALSE(optima.empty());
  for (const char *name : kSmallModels) {
    SCOPED_TRACE(name);
    const auto it = optima.find(name);
    ASSERT_NE(optima.end(), it) << "no optimum listed for " << name;
    EnvModel em;
    expect_optimum(em.model, dir + "/" + name + ".mps", it->second);
  }
}

// Solves the model of the file, writes its basis, and restarts a fresh copy of the
// model from the basis read back, by each simplex method.
void expect_basis_restart(const std::string &path, double optimum) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, path.c_str(), 1)) << path;
  const Solved cold = optimize(em.model, KX_METHOD_AUTO);
  ASSERT_EQ(0, cold.rc);
  ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, cold.status);
  ASSERT_LT(rel_error(cold.obj, optimum), 1e-6);
  ASSERT_GT(cold.iterations, 0);
  TempFile basis("netlib.bas");
  ASSERT_EQ(0, KXwriteBasis(em.model, basis.c_str(), 1));
  int n = 0, m = 0;
  ASSERT_EQ(0, KXgetDimensions(em.model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr));
  std::vector<int> cs(n), rs(m);
  ASSERT_EQ(0, KXgetBasis(em.model, cs.data(), rs.data()));

  for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE("method " + std::to_string(method));
    KXmodel warm = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(warm, path.c_str(), 1));
    ASSERT_EQ(0, KXreadBasis(warm, basis.c_str(), 1));
    std::vector<int> cs2(n), rs2(m);
    ASSERT_EQ(0, KXgetBasis(warm, cs2.data(), rs2.data()));
    // Basic entries may carry any position; only which are basic must agree.
    for (int j = 0; j < n; ++j) EXPECT_EQ(cs[j] >= 0 ? 0 : cs[j], cs2[j] >= 0 ? 0 : cs2[j]) << j;
    for (int i = 0; i < m; ++i) EXPECT_EQ(rs[i] >= 0 ? 0 : rs[i], rs2[i] >= 0 ? 0 : rs2[i]) << i;
    // Without presolve the restart works on the very model the basis was written
    // from: an optimal basis needs no pivot; allow a few for ties in the final checks.
    ASSERT_EQ(0, KXsetModelIntParameter(warm, KX_IPARAM_LP_PRELEVEL, 0));
    const Solved s = optimize(warm, method);
    EXPECT_EQ(0, s.rc);
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, s.status);
    EXPECT_LE(s.iterations, 3) << "cold start took " << cold.iterations;
    EXPECT_LT(rel_error(s.obj, cold.obj), 1e-9);

    // Through presolve the basis is carried onto the reduced model, which the simplex
    // scales anew: reduced costs that sat just inside the tolerance may come out just
    // outside it, so a few cleaning pivots are allowed, far fewer than a cold start.
    KXmodel pre = em.fresh();
    ASSERT_EQ(0, KXreadMPSFile(pre, path.c_str(), 1));
    ASSERT_EQ(0, KXreadBasis(pre, basis.c_str(), 1));
    const Solved p = optimize(pre, method);
    EXPECT_EQ(0, p.rc);
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, p.status);
    EXPECT_LE(p.iterations, 3 + cold.iterations / 20) << "cold start took " << cold.iterations;
    EXPECT_LT(rel_error(p.obj, cold.obj), 1e-9);
  }
}

TEST(MpsNetlibSolve, WrittenBasisRestartsAFreshCopyAtTheOptimum) {
  {
    SCOPED_TRACE("afiro");
    expect_basis_restart(data_path("afiro.mps"), -4.6475314286e+02);
  }
  {
    SCOPED_TRACE("sc50b");
    expect_basis_restart(data_path("sc50b.mps"), -7.0e+01);
  }
  if (!have_data_dir()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("lp", &dir);
  ASSERT_FALSE(optima.empty());
  // Ranged rows (boeing2), fixed and upper-bounded columns (etamacro), free columns
  // (capri).
  for (const char *name : {"boeing2", "etamacro", "capri"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(optima.count(name)) << "no optimum listed for " << name;
    expect_basis_restart(dir + "/" + name + ".mps", optima.at(name));
  }
}

}  // namespace
