// The cardinality search proves a set by a probe row that it edits in place: it drops a
// member, and when the relaxation then holds again it puts the member back; it tries
// non-members the same way.  Each fixed-charge model below (switches y_j with
// x_j <= u_j y_j and one balance row over the flows), solved with the cardinality family
// alone at the root, has a set whose proof puts a member back; the search must still
// add its cut, and the cut must keep the optimum.  The
// optima come from an independent branch and bound over Clp LPs; the optimal points are
// checked here against the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

constexpr double kInf = 1e30;

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  std::vector<double> xOpt;
  double optimum;
  bool presolve;
};

// Twelve switches over flows 12..23; rows j: x_{12+j} <= u_j y_j, with the extra lower
// rows and the balance rows given after them.
kxtest::DenseLp switched(const std::vector<double> &u, const std::vector<double> &c,
                         const std::vector<double> &l, const std::vector<double> &up) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = c;
  lp.l = l;
  lp.u = up;
  for (size_t j = 0; j < u.size(); ++j) {
    std::vector<double> row(24, 0.0);
    row[j] = -u[j];
    row[12 + j] = 1;
    lp.a.push_back(row);
    lp.b.push_back(0);
    lp.types += 'L';
  }
  return lp;
}

void add_row(kxtest::DenseLp &lp, const std::vector<double> &row, char type, double rhs) {
  lp.a.push_back(row);
  lp.types += type;
  lp.b.push_back(rhs);
}

std::vector<double> lower_link(int y, int x, double a) {
  std::vector<double> row(24, 0.0);
  row[static_cast<size_t>(y)] = a;
  row[static_cast<size_t>(x)] = 1;
  return row;
}

// Optimum -1, presolve off.
Case twelve_switches_a() {
  Case c{"a", {}, "BBBBBBBBBBBBCCICCICCCCCC", {}, -1, false};
  c.lp = switched({12, 9, 9, 3, 5, 14, 6, 7, 4, 2, 6, 11},
                  {-11, -26, -29, -11, -19, -8, -21, -26, -3, -15, -22, -10, -1, 1, 1, 1, -2, -6, -6, 1, -3, 0, 0, 2},
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 15, 9, 9, 7, kInf, 14, kInf, 9, kInf, kInf, 11, 15});
  c.lp.a.insert(c.lp.a.begin() + 1, lower_link(0, 12, 2));
  c.lp.types.insert(c.lp.types.begin() + 1, 'G');
  c.lp.b.insert(c.lp.b.begin() + 1, 0);
  add_row(c.lp, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, -1, 1, 0, 1, 1, -1, 1, 1, 1}, 'G', 13);
  c.xOpt = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11};
  return c;
}

// Optimum -14, presolve at its default level.
Case twelve_switches_b() {
  Case c{"b", {}, "BBBBBBBBBBBBCCCICCCCCCCC", {}, -14, true};
  c.lp = switched({2, 9, 10, 10, 3, 4, 11, 6, 11, 5, 14, 2},
                  {-30, -6, -12, -21, -3, -25, -26, -19, -21, -16, -4, -3, -4, 1, -6, -7, -3, 0, 1, 1, -3, 1, -5, 1},
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, -2, -1, 0},
                  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 10, 10, 10, 7, kInf, kInf, kInf, 11, kInf, 19, 7});
  // Lower links of switches 0, 9 and 10 follow their upper rows.
  c.lp.a.insert(c.lp.a.begin() + 1, lower_link(0, 12, 3));
  c.lp.types.insert(c.lp.types.begin() + 1, 'G');
  c.lp.b.insert(c.lp.b.begin() + 1, 0);
  c.lp.a.insert(c.lp.a.begin() + 11, lower_link(9, 21, 2));
  c.lp.types.insert(c.lp.types.begin() + 11, 'G');
  c.lp.b.insert(c.lp.b.begin() + 11, 0);
  c.lp.a.insert(c.lp.a.begin() + 13, lower_link(10, 22, 1));
  c.lp.types.insert(c.lp.types.begin() + 13, 'G');
  c.lp.b.insert(c.lp.b.begin() + 13, 0);
  add_row(c.lp, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, -1, 1, 1, 1, 0, 1, -1, 1, 1, 1}, 'G', 8);
  add_row(c.lp, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 1, 1, 0, -1, 1, 1, 1, -1}, 'L', 13);
  add_row(c.lp, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 1, 0, -1, -1, 1, 0, 1, -1, -1, -1}, 'E', -3);
  c.xOpt = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0, 0, 6, 0, 0, -1, 0};
  return c;
}

}  // namespace

TEST(MipCardFilter, ProofsThatPutMembersBackStillGiveTheirCut) {
  for (const Case &c : {twelve_switches_a(), twelve_switches_b()}) {
    SCOPED_TRACE(c.name);
    double value = 0.0;
    for (size_t j = 0; j < c.xOpt.size(); ++j) value += c.lp.c[j] * c.xOpt[j];
    ASSERT_NEAR(value, c.optimum, 1e-9);
    mipapi::expect_rows_met(c.lp, c.xOpt, c.name);

    mpstest::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, c.lp, c.types), 0);
    // The cardinality family alone at the root, nothing in the tree, no heuristics.
    std::vector<std::pair<int, int>> params = {
        {KX_IPARAM_MIP_CUTLEVEL_TOP, 0x2000}, {KX_IPARAM_MIP_CUTLEVEL_TREE, 0}, {KX_IPARAM_MIP_FP_MODE, 0},
        {KX_IPARAM_MIP_HEULEVEL, 0},          {KX_IPARAM_MIP_PREHEU_LEVEL, 0}};
    if (!c.presolve) params.push_back({KX_IPARAM_MIP_PRELEVEL, 0});
    for (const auto &p : params) ASSERT_EQ(KXsetModelIntParameter(em.model, p.first, p.second), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
    int cuts = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_NUM_TOTAL_CUTS, &cuts), 0);
    EXPECT_GE(cuts, 1);
  }
}
