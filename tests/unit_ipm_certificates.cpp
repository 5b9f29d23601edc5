// Certificates of the barrier engine are verdicts only when they hold on the unscaled
// model: forged near-certificates of a feasible, bounded LP fail the check, and the
// solve still ends at the optimum through the simplex hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/msk/crossover.h"
#include "platform/msk/engine/conic.h"

namespace {

// min -x1  s.t.  x1 - x2 <= 1,  0 <= x1,  0 <= x2 <= 1e6: optimum -(1e6 + 1) at
// (1e6 + 1, 1e6).  With the bound on x2 taken for infinite, (1, 1) would be a ray.
ipm::Problem huge_bound_lp(bool bounded = true) {
  ipm::Problem p;
  p.n = 2;
  p.m = 1;
  p.c = {-1.0, 0.0};
  p.a.rows = 1;
  p.a.cols = 2;
  p.a.colStart = {0, 1, 2};
  p.a.rowIndex = {0, 0};
  p.a.value = {1.0, -1.0};
  p.rowType = {ipm::kUpper};
  p.blc = {0.0};
  p.buc = {1.0};
  p.colType = {ipm::kLower, bounded ? ipm::kRanged : ipm::kLower};
  p.blx = {0.0, 0.0};
  p.bux = {0.0, 1e6};
  return p;
}

struct Forged {
  const char *name;
  bool bounded;            // the bound on x2 is there
  ipm::Status status;
  std::vector<double> x;   // dual-infeasibility ray (columns)
  std::vector<double> zUser;  // primal ray: dual of the user row (its upper side)
  bool holds;
};

TEST(IpmCertificates, VerifiedOnTheUnscaledModel) {
  const Forged cases[] = {
      // The bound of 1e6 is no infinity: the direction leaves it at once.
      {"ray through a large bound", true, ipm::kDualInfeasible, {1.0, 1.0}, {}, false},
      // Without the bound, the same direction is a true ray...
      {"true ray", false, ipm::kDualInfeasible, {1.0, 1.0}, {}, true},
      // ... and one violating the row by a millionth of its gain is not.
      {"ray off by 1e-6", false, ipm::kDualInfeasible, {1.0, 1.0 - 1e-6}, {}, false},
      // Within the stated tolerance it still holds.
      {"ray off by 1e-10", false, ipm::kDualInfeasible, {1.0, 1.0 - 1e-10}, {}, true},
      // A primal ray needs a positive gain: the row's upper side alone gives -1.
      {"primal ray of a feasible LP", true, ipm::kPrimalInfeasible, {}, {1.0}, false},
  };
  for (const Forged &f : cases) {
    const ipm::Problem p = huge_bound_lp(f.bounded);
    ipm::ConicForm cf;
    const char *why = nullptr;
    ASSERT_EQ(ipm::build_conic(p, cf, &why), 0) << f.name;
    std::vector<double> z(cf.rows, 0.0);
    for (int i = 0; i < cf.rows; ++i)
      if (cf.origin[i].origin == ipm::kRowUpper && !f.zUser.empty()) z[i] = f.zUser[0];
    ipm::CertificateCheck chk;
    EXPECT_EQ(ipm::verify_certificate(cf, f.status, f.x, z, &chk), f.holds) << f.name;
    EXPECT_EQ(chk.holds, f.holds) << f.name;
    if (f.holds) {
      EXPECT_GT(chk.gain, 0.0) << f.name;
      EXPECT_LE(chk.residual, ipm::kCertTol * chk.gain) << f.name;
    }
  }
}

// A forged certificate handed to the end of the solve is no verdict: the LP goes to the
// simplex and the user gets the optimum with a basis of exactly m basic entries.
TEST(IpmCertificates, UnverifiedCertificateStillGivesTheOptimum) {
  const ipm::Problem p = huge_bound_lp();
  ipm::ConicForm cf;
  const char *why = nullptr;
  ASSERT_EQ(ipm::build_conic(p, cf, &why), 0);
  for (ipm::Status forged : {ipm::kDualInfeasible, ipm::kPrimalInfeasible}) {
    ipm::ConicResult cr;
    cr.status = forged;
    cr.x = {1.0, 1.0};  // the ray through the large bound
    cr.s.assign(cf.rows, 0.0);
    cr.z.assign(cf.rows, 0.0);
    for (int i = 0; i < cf.rows; ++i)
      if (cf.origin[i].origin == ipm::kRowUpper) cr.z[i] = 1.0;
    ipm::Options opt;
    opt.crossover = true;
    ipm::Result res;
    ASSERT_EQ(ipm::conclude(p, cf, opt, cr, res, ipm::now_seconds()), 0);
    ASSERT_EQ(res.status, ipm::kOptimal) << forged;
    EXPECT_FALSE(res.certificate);
    EXPECT_NEAR(res.primalObj, -(1e6 + 1.0), 1e-9 * 1e6);
    EXPECT_NEAR(res.x[0], 1e6 + 1.0, 1e-6);
    EXPECT_NEAR(res.x[1], 1e6, 1e-6);
    ASSERT_TRUE(res.hasBasis);
    int basic = 0;
    for (auto s : res.colStatus) basic += s == ipm::kBasic;
    for (auto s : res.rowStatus) basic += s == ipm::kBasic;
    EXPECT_EQ(basic, p.m);
  }
  // The whole solve gives the same.
  ipm::Options opt;
  opt.crossover = true;
  ipm::Result res;
  ASSERT_EQ(ipm::solve(p, opt, res), 0);
  ASSERT_EQ(res.status, ipm::kOptimal);
  EXPECT_NEAR(res.primalObj, -(1e6 + 1.0), 1e-9 * 1e6);
}

// Iterations that end before they hold a point leave the result empty: the hand-over
// asked to start from that point starts from the slack basis instead and still ends
// at the optimum with a full basis and full dual vectors.
TEST(IpmCertificates, HandOverWithoutAPointStartsFromTheSlackBasis) {
  const ipm::Problem p = huge_bound_lp();
  ipm::Options opt;
  ipm::Result res;  // no x, no duals
  ASSERT_EQ(ipm::crossover(p, opt, res, true), 0);
  ASSERT_TRUE(res.hasBasis);
  EXPECT_EQ(res.status, ipm::kOptimal);
  EXPECT_NEAR(res.primalObj, -(1e6 + 1.0), 1e-9 * 1e6);
  ASSERT_EQ(res.slx.size(), 2u);
  ASSERT_EQ(res.sux.size(), 2u);
  ASSERT_EQ(res.slc.size(), 1u);
  ASSERT_EQ(res.snx.size(), 2u);
  // Reduced costs c - A'y: 0 on the basic x1, 1 at x2's upper bound.
  EXPECT_NEAR(res.slx[0] - res.sux[0], 0.0, 1e-9);
  EXPECT_NEAR(res.slx[1] - res.sux[1], -1.0, 1e-9);
  int basic = 0;
  for (auto s : res.colStatus) basic += s == ipm::kBasic;
  for (auto s : res.rowStatus) basic += s == ipm::kBasic;
  EXPECT_EQ(basic, p.m);
}

// The same forgeries on a model whose cost or right-hand side is of 1e9: the gain grows
// with them, the misses do not, and a miss that is plain on the model's own scale must
// still refuse the ray.
TEST(IpmCertificates, LargeCostsOrRightHandSidesDoNotWidenTheCheck) {
  struct Case {
    const char *name;
    double cost, rhs;        // c_1 and the row's upper bound
    ipm::Status status;
    std::vector<double> x;   // dual ray (columns)
    double zRow, zUpper;     // primal ray: duals of the row and of x2's upper bound
    bool holds;
  };
  const Case cases[] = {
      // min -1e9 x1, x1 - x2 <= 1, x1, x2 >= 0: (1, 1) is a ray; (1, 1 - 1e-4) misses the row
      // by 1e-4 of the row's entries, however large the gain.
      {"dual ray off by 1e-4, cost 1e9", -1e9, 1.0, ipm::kDualInfeasible, {1.0, 1.0 - 1e-4},
       0.0, 0.0, false},
      {"dual ray off by 1e-10, cost 1e9", -1e9, 1.0, ipm::kDualInfeasible,
       {1.0, 1.0 - 1e-10}, 0.0, 0.0, true},
      // x1 - x2 <= -1e9 with 0 <= x2 <= 1e10 is feasible (x2 = 1e9 + x1).  The row's dual
      // alone gains 1e9 and leaves G'z = (1, -1): no combination proves anything.
      {"primal ray of a feasible LP, rhs -1e9", -1.0, -1e9, ipm::kPrimalInfeasible, {}, 1.0,
       0.0, false},
      // With the bound x2 <= 1e8 it is infeasible: row + upper bound of x2 (+ lower of x1)
      // combine to 0 <= -1e9 + 1e8.
      {"primal ray of an infeasible LP, rhs -1e9", -1.0, -1e9, ipm::kPrimalInfeasible, {}, 1.0,
       1.0, true},
  };
  for (const Case &f : cases) {
    ipm::Problem p = huge_bound_lp(f.status == ipm::kPrimalInfeasible);
    p.c[0] = f.cost;
    p.buc[0] = f.rhs;
    if (f.status == ipm::kPrimalInfeasible) p.bux[1] = f.holds ? 1e8 : 1e10;
    ipm::ConicForm cf;
    const char *why = nullptr;
    ASSERT_EQ(ipm::build_conic(p, cf, &why), 0) << f.name;
    std::vector<double> z(cf.rows, 0.0);
    for (int i = 0; i < cf.rows; ++i) {
      const ipm::ConicRow &o = cf.origin[i];
      if (o.origin == ipm::kRowUpper) z[i] = f.zRow;
      if (o.origin == ipm::kColUpper && o.index == 1) z[i] = f.zUpper;
      if (o.origin == ipm::kColLower && o.index == 0) z[i] = f.zRow;  // -x1 >= 0 closes G'z
    }
    ipm::CertificateCheck chk;
    EXPECT_EQ(ipm::verify_certificate(cf, f.status, f.x, z, &chk), f.holds)
        << f.name << ": residual " << chk.residual << ", gain " << chk.gain;
  }
}

// Primal rays of feasible LPs whose miss the column-bound rows make look small.  Row
// duals z_r (of the rows' upper sides) and the lower-bound duals of x1 are set; the
// misses fall on x2.
TEST(IpmCertificates, BoundRowsNeitherShrinkNorHideAMiss) {
  struct Case {
    const char *name;
    std::vector<std::vector<double>> rows;  // per row (a_1, a_2), each x'a <= rhs
    std::vector<double> rhs, z;
    ipm::BoundType x2;
    double blx2, bux2;
    bool infeasible;
  };
  const Case cases[] = {
      // x1 + 1e-9 x2 <= -1, x1 >= 0, x2 <= 0: x2 = -1e9 is feasible.  The ray (1; x1's
      // bound 1) misses x2's column, of entries 1e-9, by all of it; against the unit
      // entry of x2's bound row that miss looked like a billionth of the column.
      {"miss of a column of small entries", {{1.0, 1e-9}}, {-1.0}, {1.0}, ipm::kUpper, 0.0,
       0.0, false},
      // x1 + x2 <= -1 and -x1 - (1 - 1e-9) x2 <= 0 with x2 >= -1e15: x2 = -1e9,
      // x1 = 1e9 - 1 is feasible.  The rows' sum leaves 1e-9 on x2, at first sight a
      // miss within the measures; carried by x2's bound of -1e15 it costs the gain 1e6.
      {"miss a far bound carries", {{1.0, 1.0}, {-1.0, -(1.0 - 1e-9)}}, {-1.0, 0.0},
       {1.0, 1.0}, ipm::kLower, -1e15, 0.0, false},
      // The same with x2 >= -1e3: infeasible, and the bound carries the miss for 1e-6.
      {"miss a near bound carries", {{1.0, 1.0}, {-1.0, -(1.0 - 1e-9)}}, {-1.0, 0.0},
       {1.0, 1.0}, ipm::kLower, -1e3, 0.0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ipm::Problem p;
    p.n = 2;
    p.m = static_cast<int>(c.rows.size());
    p.c = {0.0, 0.0};
    p.a.rows = p.m;
    p.a.cols = 2;
    p.a.colStart = {0};
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < p.m; ++i)
        p.a.rowIndex.push_back(i), p.a.value.push_back(c.rows[i][j]);
      p.a.colStart.push_back(static_cast<int>(p.a.rowIndex.size()));
    }
    p.rowType.assign(p.m, ipm::kUpper);
    p.blc.assign(p.m, 0.0);
    p.buc = c.rhs;
    p.colType = {ipm::kLower, c.x2};
    p.blx = {0.0, c.blx2};
    p.bux = {0.0, c.bux2};
    ipm::ConicForm cf;
    const char *why = nullptr;
    ASSERT_EQ(ipm::build_conic(p, cf, &why), 0);
    std::vector<double> z(cf.rows, 0.0);
    for (int i = 0; i < cf.rows; ++i) {
      const ipm::ConicRow &o = cf.origin[i];
      if (o.origin == ipm::kRowUpper) z[i] = c.z[o.index];
      if (o.origin == ipm::kColLower && o.index == 0) z[i] = 1.0;  // closes x1's column
    }
    ipm::carry_column_misses(cf, z, HUGE_VAL);
    ipm::CertificateCheck chk;
    EXPECT_EQ(ipm::verify_certificate(cf, ipm::kPrimalInfeasible, {}, z, &chk), c.infeasible)
        << "residual " << chk.residual << ", weighed " << chk.weighed << ", gain " << chk.gain;
    // A ray that holds proves it from the rows and bounds alone: the least of (z'A)x
    // over the box stays above z'b.
    if (c.infeasible) {
      double low = 0.0, zb = 0.0;
      for (int i = 0; i < p.m; ++i) zb += c.z[i] * c.rhs[i];
      for (int j = 0; j < 2; ++j) {
        double t = 0.0;
        for (int i = 0; i < p.m; ++i) t += c.z[i] * c.rows[i][j];
        if (t != 0.0) low += t * (t > 0.0 ? p.blx[j] : p.bux[j]);
      }
      EXPECT_GT(low, zb);
    }
  }
}

}  // namespace
