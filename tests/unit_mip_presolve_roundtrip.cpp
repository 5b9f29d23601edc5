// MIP presolve seen from its reduced model: every point of the reduced model (all of
// them, enumerated, for small integer models; the optima of several objectives for
// mixed ones) must map back through postsolve to a point feasible in the model as
// loaded whose objective is at least as good as the reduced point's, and the reduced
// model must keep the enumerated optimum.  This checks presolve apart from the tree
// search.  Reductions that
// rest on the objective may drop points, but never keep one that maps back outside the
// model.  The models are those of the presolve families and a few built around the
// reductions of the variable-bound group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mip_presolve_family_models.h"
#include "unit_mip_presolve_work.h"

namespace {

using mipfam::Family;
using mipfam::Lcg;

struct Reduced {
  kxtest::DenseLp lp;
  std::string types;
};

// The reduced model as a dense model (its objective constant included).
bool read_reduced(KXmodel r, Reduced *out) {
  int n = 0, m = 0, nz = 0;
  if (KXgetDimensions(r, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
    return false;
  std::vector<double> c(n), b(m), val(nz + 1), l(n), u(n);
  std::vector<int> beg(n + 1), len(n), idx(nz + 1);
  std::string rt(static_cast<size_t>(m), ' ');
  int sense = 0;
  double oc = 0.0;
  if (KXgetLPData(r, &sense, &oc, c.data(), b.data(), &rt[0], beg.data(), len.data(), val.data(), idx.data(),
                  l.data(), u.data()) != 0)
    return false;
  std::string vt(static_cast<size_t>(n), 'C');
  if (n > 0 && KXgetVarType(r, &vt[0]) != 0) return false;
  out->lp.sense = sense;
  out->lp.objConst = oc;
  out->lp.c = c;
  out->lp.b = b;
  out->lp.l = l;
  out->lp.u = u;
  out->lp.types = rt;
  out->lp.a.assign(static_cast<size_t>(m), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int j = 0; j < n; ++j)
    for (int t = beg[j]; t < beg[j] + len[j]; ++t) out->lp.a[idx[t]][j] = val[t];
  out->types = vt;
  for (char &ch : out->types)
    if (ch == 'B') ch = 'I';
  return true;
}

double objective(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  double v = lp.objConst;
  for (int j = 0; j < lp.cols(); ++j) v += lp.c[j] * x[j];
  return v;
}

// Points of the reduced model: every integer point of a small all-integer box, else
// the optima of the objective and of a few seeded directions.
std::vector<std::vector<double>> reduced_points(const Reduced &R, uint64_t seed, bool *complete) {
  *complete = false;
  std::vector<std::vector<double>> pts;
  const int n = R.lp.cols();
  bool allInt = true;
  double size = 1.0;
  for (int j = 0; j < n; ++j) {
    allInt &= R.types[j] == 'I';
    size *= std::max(1.0, R.lp.u[j] - R.lp.l[j] + 1.0);
  }
  if (allInt && size <= 20000.0) {
    std::vector<double> x(R.lp.l);
    for (;;) {
      if (mipfam::feasible(R.lp, R.types, x, 1e-9)) pts.push_back(x);
      int j = 0;
      while (j < n && x[j] >= R.lp.u[j]) x[j] = R.lp.l[j], ++j;
      if (j == n) break;
      x[j] += 1.0;
    }
    *complete = true;
    return pts;
  }
  Lcg g(seed * 31 + 5);
  for (int t = 0; t < 6; ++t) {
    kxtest::DenseLp lp = R.lp;
    if (t > 0)
      for (double &c : lp.c) c = g.next(-5, 5);
    // Open columns get a box so that every direction has an optimum.
    for (int j = 0; j < n; ++j) {
      lp.l[j] = std::max(lp.l[j], -1000.0);
      lp.u[j] = std::min(lp.u[j], 1000.0);
    }
    const mipapi::Result r = mipfam::solve_at(lp, R.types, 0, false);
    if (r.rc == 0 && r.status == KX_STATUS_OPTIMAL) pts.push_back(r.x);
  }
  return pts;
}

// Reduced points checked so far (each family expects some).
int g_checked = 0;

// Presolve at the given level, then every reduced point through postsolve.  For an
// all-integer model of a small box the optimum is enumerated too: presolve must keep
// it (in the reduced model, in the point it solved the model with, or by reporting
// infeasible only a model without points).
void check_roundtrip(const Family &f, uint64_t seed, int level) {
  double size = 1.0;
  bool allInt = true;
  for (int j = 0; j < f.lp.cols(); ++j) size *= f.lp.u[j] - f.lp.l[j] + 1.0, allInt &= f.types[j] == 'I';
  double best = 0.0;
  const bool known = allInt && size <= 20000.0;
  const bool found = known && mipfam::enumerate(f, &best);
  mpretest::Model md;
  ASSERT_EQ(mipapi::load_mip(md.m, f.lp, f.types), 0);
  PresolveRecord rec{};
  KXmodel reduced = nullptr;
  int status = 0;
  ASSERT_EQ(mpre_presolve_mip(md.m, &reduced, &rec, level, 0, 0, -1.0, &status, 0, 0.0, nullptr, nullptr, 1, 0,
                              nullptr, 1),
            0);
  if (status == 1 && reduced) {
    Reduced R;
    ASSERT_TRUE(read_reduced(reduced, &R));
    const double sg = f.lp.sense == KX_MIN ? 1.0 : -1.0;
    bool complete = false, any = false;
    double rbest = 0.0;
    for (const std::vector<double> &y : reduced_points(R, seed, &complete)) {
      const double v = objective(R.lp, y);
      if (!any || sg * v < sg * rbest) rbest = v;
      any = true;
      std::vector<double> x(static_cast<size_t>(f.lp.cols()), 0.0);
      int err = 0;
      mpre_postsolve_mip(&rec, md.m, x.data(), y.data(), &err);
      ASSERT_EQ(err, 0);
      ++g_checked;
      ASSERT_TRUE(mipfam::feasible(f.lp, f.types, x)) << "seed " << seed;
      const double vr = objective(R.lp, y), vx = objective(f.lp, x);
      EXPECT_LE(sg * vx, sg * vr + 1e-6 * (1.0 + std::fabs(vr))) << "seed " << seed;
    }
    if (known && complete) {
      EXPECT_EQ(any, found) << "seed " << seed;
      if (any && found) {
        EXPECT_NEAR(rbest, best, 1e-6 * (1.0 + std::fabs(best))) << "seed " << seed;
      }
    }
  }
  if (known && status == -1) {
    EXPECT_FALSE(found) << "seed " << seed;
  }
  if (status == 3) {
    // Solved in presolve: the point of the record.
    std::vector<double> x(static_cast<size_t>(f.lp.cols()), 0.0);
    int err = 0;
    mpre_postsolve_mip(&rec, md.m, x.data(), nullptr, &err);
    ASSERT_EQ(err, 0);
    ++g_checked;
    EXPECT_TRUE(mipfam::feasible(f.lp, f.types, x)) << "seed " << seed;
    EXPECT_NEAR(objective(f.lp, x), rec.presolvedObj, 1e-6 * (1.0 + std::fabs(rec.presolvedObj))) << "seed " << seed;
    if (known) {
      EXPECT_TRUE(found) << "seed " << seed;
      if (found) {
        EXPECT_NEAR(rec.presolvedObj, best, 1e-6 * (1.0 + std::fabs(best))) << "seed " << seed;
      }
    }
  }
  if (reduced) KXdeleteModel(&reduced);
  pre_record_free(&rec);
}

uint64_t seeds(uint64_t dflt) {
  return mipfam::family_seeds(dflt);
}

}  // namespace

// The default level, the level of the variable-bound group's variant steps cleared
// (0x100 off) and the simple passes with the duplicate and variable-bound steps.
const int kLevels[] = {1022, 1022 & ~0x100, 0x122};

TEST(MipPresolveRoundTrip, RandomIntegerFamily) {
  g_checked = 0;
  for (uint64_t seed = 1, last = seeds(150); seed <= last; ++seed) {
    SCOPED_TRACE(seed);
    for (int level : kLevels) check_roundtrip(mipfam::random_model(seed), seed, level);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(g_checked, static_cast<int>(seeds(150) / 2));
}

TEST(MipPresolveRoundTrip, DualFamily) {
  g_checked = 0;
  for (uint64_t seed = 1, last = seeds(150); seed <= last; ++seed) {
    SCOPED_TRACE(seed);
    for (int level : kLevels) check_roundtrip(mipfam::dual_model(seed), seed, level);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(g_checked, static_cast<int>(seeds(150) / 2));
}

TEST(MipPresolveRoundTrip, StructuredFamilies) {
  g_checked = 0;
  for (uint64_t seed = 1, last = seeds(150); seed <= last; ++seed) {
    SCOPED_TRACE(seed);
    for (bool cont : {false, true})
      for (int level : kLevels) check_roundtrip(mipfam::structured_model(seed, cont), seed, level);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(g_checked, static_cast<int>(seeds(150) / 2));
}

TEST(MipPresolveRoundTrip, VariableBoundFamilies) {
  g_checked = 0;
  for (uint64_t seed = 1, last = seeds(150); seed <= last; ++seed) {
    SCOPED_TRACE(seed);
    for (bool integers : {true, false})
      for (int level : kLevels) check_roundtrip(mipfam::vb_group_model(seed, integers), seed, level);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(g_checked, static_cast<int>(seeds(150) / 2));
}
