// MIP solves of models with special ordered sets, cardinality sets and semicontinuous
// columns, through the public header: the known optima of small hand models, and the
// model as it was loaded after every solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

int dims(KXmodel m, int *rows) {
  int n = 0;
  KXgetDimensions(m, &n, rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
  return n;
}

kxtest::DenseLp box_lp(int sense, std::vector<double> c, std::vector<std::vector<double>> a,
                       std::vector<double> b, std::string types, double up) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = std::move(c);
  lp.a = std::move(a);
  lp.b = std::move(b);
  lp.types = std::move(types);
  lp.l.assign(lp.c.size(), 0.0);
  lp.u.assign(lp.c.size(), up);
  return lp;
}

struct SetCase {
  const char *name;
  kxtest::DenseLp lp;
  char setType;  // 0: no set
  int card;
  std::vector<int> members;
  std::vector<int> scCols;
  std::vector<double> scLow, scUp;
  double optimum;
  bool keepsData;  // an SOS3 set makes its members binary for good
};

// Optima by hand (each case's comment): every set changes the optimum of the plain
// relaxation, so a solve that ignored the set would miss it.
std::vector<SetCase> cases() {
  std::vector<SetCase> v;
  // SOS1 over [0, 1] columns, max x1 + 2x2 + 3x3 (sum <= 2 would give 5): 3.
  v.push_back({"sos1", box_lp(KX_MAX, {1, 2, 3}, {{1, 1, 1}}, {2}, "L", 1.0), 1, 0, {0, 1, 2}, {}, {}, {},
               3.0, true});
  // SOS2, max 3x0 + x1 + x2 + 3x3, sum <= 2: neighbours (0,1) or (2,3) give 4 (not 6).
  v.push_back({"sos2", box_lp(KX_MAX, {3, 1, 1, 3}, {{1, 1, 1, 1}}, {2}, "L", 1.0), 2, 0, {0, 1, 2, 3}, {},
               {}, {}, 4.0, true});
  // Cardinality 2 over four [0, 1] columns, max 4x0 + 3x1 + 2x2 + x3: 7.
  v.push_back({"card", box_lp(KX_MAX, {4, 3, 2, 1}, {{1, 1, 1, 1}}, {4}, "L", 1.0), 4, 2, {0, 1, 2, 3}, {},
               {}, {}, 7.0, true});
  // SOS3 {x0, x1, x2} (sum 1, binary), max x0 + 2x1 + 3x2 with x2 <= 0.5: x1 = 1, 2.
  v.push_back({"sos3", box_lp(KX_MAX, {1, 2, 3}, {{0, 0, 1}}, {0.5}, "L", 5.0), 3, 0, {0, 1, 2}, {}, {}, {},
               2.0, false});
  // Semicontinuous x in {0} or [2, 5], min x with x >= 1: 2.
  v.push_back({"sc", box_lp(KX_MIN, {1}, {{1}}, {1}, "G", 5.0), 0, 0, {}, {0}, {2}, {5}, 2.0, true});
  // Semicontinuous x in {0} or [3, 10], y in [0, 2], min 2x + y, x + y >= 4:
  // x = 0 leaves y >= 4; x = 3, y = 1 gives 7.
  {
    kxtest::DenseLp lp = box_lp(KX_MIN, {2, 1}, {{1, 1}}, {4}, "G", 2.0);
    v.push_back({"sc_two", lp, 0, 0, {}, {0}, {3}, {10}, 7.0, true});
  }
  // SOS1 and a semicontinuous member together: max x0 + x1 + x2, x0 + x1 + x2 <= 10,
  // x in [0, 4], {x0, x1} SOS1, x2 in {0} or [3, 4]: 4 + 4 = 8.
  v.push_back({"sos1_sc", box_lp(KX_MAX, {1, 1, 1}, {{1, 1, 1}}, {10}, "L", 4.0), 1, 0, {0, 1}, {2}, {3},
               {4}, 8.0, true});
  return v;
}

void load_case(KXmodel m, const SetCase &c) {
  ASSERT_EQ(load_mip(m, c.lp, std::string(c.lp.c.size(), 'C')), 0);
  if (c.setType) {
    const int beg[] = {0, static_cast<int>(c.members.size())};
    const char type[] = {c.setType, 0};
    const int card[] = {c.card};
    ASSERT_EQ(KXloadSETSData(m, 1, type, c.setType == 4 ? card : nullptr, beg, c.members.data()), 0);
  }
  if (!c.scCols.empty()) {
    ASSERT_EQ(KXloadSemiContData(m, static_cast<int>(c.scCols.size()), c.scCols.data(), c.scLow.data(),
                                 c.scUp.data()),
              0);
  }
}

}  // namespace

TEST(ApiMipSets, HandModelsSolveToTheirOptimaAndKeepTheirData) {
  for (const SetCase &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    load_case(em.model, c);
    int rows0 = 0;
    const int n0 = dims(em.model, &rows0);
    const ModelData before = data_of(em.model);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, c.optimum, 1e-6);
    int rows1 = 0;
    EXPECT_EQ(dims(em.model, &rows1), n0);
    EXPECT_EQ(rows1, rows0);
    ASSERT_EQ(static_cast<int>(r.x.size()), n0);
    // The point meets the set or the semicontinuous condition.
    int nonzero = 0;
    for (int j : c.members) nonzero += std::fabs(r.x[j]) > 1e-6;
    if (c.setType == 1) {
      EXPECT_LE(nonzero, 1);
    } else if (c.setType == 3) {
      EXPECT_EQ(nonzero, 1);
    } else if (c.setType == 4) {
      EXPECT_LE(nonzero, c.card);
    }
    for (size_t k = 0; k < c.scCols.size(); ++k) {
      const double x = r.x[c.scCols[k]];
      EXPECT_TRUE(std::fabs(x) < 1e-6 || x >= c.scLow[k] - 1e-6) << x;
    }
    if (c.keepsData) {
      expect_same(before, data_of(em.model), "after the solve");
    } else {
      const ModelData after = data_of(em.model);
      EXPECT_EQ(after.cols, before.cols);
      for (int j : c.members) {
        EXPECT_EQ(after.s.colTypes[j], 'B');
        EXPECT_EQ(after.s.l[j], 0.0);
        EXPECT_EQ(after.s.u[j], 1.0);
      }
    }
    // A second solve re-checks the kept solution and finds the same optimum.
    const Result again = solve(em.model);
    EXPECT_EQ(again.rc, 0);
    EXPECT_NEAR(again.obj, c.optimum, 1e-6);
  }
}

TEST(ApiMipSets, WriteWithSetsAndSCWritesTheReformulatedModel) {
  const std::vector<SetCase> all = cases();
  for (const SetCase *c : {&all[1], &all[5], &all[6]}) {
    SCOPED_TRACE(c->name);
    EnvModel em;
    load_case(em.model, *c);
    const ModelData before = data_of(em.model);
    mpstest::TempFile f("reform.mps");
    ASSERT_EQ(KXwriteWithSetsAndSC(em.model, f.c_str(), 1), 0);
    expect_same(before, data_of(em.model), "after the write");
    // The file holds a plain MIP with the rows and binaries, and the same optimum.
    EnvModel back;
    ASSERT_EQ(KXreadMPSFile(back.model, f.c_str(), 1), 0);
    int rows = 0;
    const int n = dims(back.model, &rows);
    EXPECT_GT(n, before.s.n);
    EXPECT_GT(rows, before.s.m);
    // The file holds a maximisation as the minimisation of the negated objective.
    const Result r = solve(back.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(r.obj, c->lp.sense == KX_MAX ? -c->optimum : c->optimum, 1e-6);
  }
  // An infinite upper level links the column through x - M b <= 0, M the column's
  // propagated upper bound capped at 1e8 (x >= 1 bounds it nowhere: 1e8).
  {
    EnvModel em;
    kxtest::DenseLp lp = box_lp(KX_MIN, {1}, {{1}}, {1}, "G", 1e30);
    ASSERT_EQ(load_mip(em.model, lp, "C"), 0);
    const int col[] = {0};
    const double lo[] = {3}, up[] = {1e30};
    ASSERT_EQ(KXloadSemiContData(em.model, 1, col, lo, up), 0);
    mpstest::TempFile f("reform_inf.mps");
    ASSERT_EQ(KXwriteWithSetsAndSC(em.model, f.c_str(), 1), 0);
    EnvModel back;
    ASSERT_EQ(KXreadMPSFile(back.model, f.c_str(), 1), 0);
    const ModelData d = data_of(back.model);
    ASSERT_EQ(d.s.n, 2);
    ASSERT_EQ(d.s.m, 3);
    using Col = std::vector<std::pair<int, double>>;
    EXPECT_EQ(d.cols[0], (Col{{0, 1.0}, {1, 1.0}, {2, 1.0}}));
    EXPECT_EQ(d.cols[1], (Col{{1, -1e8}, {2, -3.0}}));
    EXPECT_EQ(d.s.rowTypes[1], 'L');
    EXPECT_EQ(d.s.rowTypes[2], 'G');
  }
  // Without sets the plain model is written.
  EnvModel plain;
  ASSERT_EQ(load_mip(plain.model, two_items(KX_MAX), "II"), 0);
  mpstest::TempFile f("plain.mps");
  ASSERT_EQ(KXwriteWithSetsAndSC(plain.model, f.c_str(), 1), 0);
  EnvModel back;
  ASSERT_EQ(KXreadMPSFile(back.model, f.c_str(), 1), 0);
  int rows = 0;
  EXPECT_EQ(dims(back.model, &rows), 2);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(KXwriteWithSetsAndSC(nullptr, f.c_str(), 1), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXwriteWithSetsAndSC(plain.model, nullptr, 1), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(ApiMipSets, RoundedSolutionReSolvesTheSemicontinuousModel) {
  // min 2x + y, x + y >= 4, x in {0} or [3, 1e30), y in [0, 2] integer: from the point
  // (3.2, 0.9) y rounds to 1 and the re-solve moves x to 3 (objective 7).
  EnvModel em;
  kxtest::DenseLp lp = box_lp(KX_MIN, {2, 1}, {{1, 1}}, {4}, "G", 2.0);
  ASSERT_EQ(load_mip(em.model, lp, "CI"), 0);
  const int col[] = {0};
  const double lo[] = {3}, up[] = {1e30};
  ASSERT_EQ(KXloadSemiContData(em.model, 1, col, lo, up), 0);
  const ModelData before = data_of(em.model);
  std::vector<double> x = {3.2, 0.9};
  double obj = 0, viol = -1;
  int st = -1;
  ASSERT_EQ(KXgetRoundMIPsolution(em.model, x.data(), nullptr, &obj, &viol, &st, 1), 0);
  EXPECT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL) << st;
  EXPECT_NEAR(x[0], 3.0, 1e-7);
  EXPECT_NEAR(x[1], 1.0, 1e-9);
  EXPECT_NEAR(obj, 7.0, 1e-7);
  expect_same(before, data_of(em.model), "after the re-solve");
}

namespace {

struct SetSpec {
  char type;
  int card;
  std::vector<int> members;
};

struct EnumCase {
  const char *name;
  kxtest::DenseLp lp;  // every column integer
  std::vector<SetSpec> sets;
  std::vector<int> scCols;
  std::vector<double> scLow, scUp;
};

// Whether the integer point x meets the sets and the semicontinuous levels. A type-3
// set asks for members of 0 or 1 summing to 1 (its members are binaries in the solve).
bool meets_sets(const EnumCase &c, const std::vector<int> &x) {
  for (size_t k = 0; k < c.scCols.size(); ++k) {
    const int v = x[static_cast<size_t>(c.scCols[k])];
    if (v != 0 && (v < c.scLow[k] || v > c.scUp[k])) return false;
  }
  for (const SetSpec &s : c.sets) {
    int nonzero = 0, first = -1, last = -1, sum = 0;
    for (size_t t = 0; t < s.members.size(); ++t) {
      const int v = x[static_cast<size_t>(s.members[t])];
      sum += v;
      if (v == 0) continue;
      ++nonzero;
      if (first < 0) first = static_cast<int>(t);
      last = static_cast<int>(t);
    }
    if (s.type == 1 && nonzero > 1) return false;
    if (s.type == 2 && (nonzero > 2 || (nonzero == 2 && last != first + 1))) return false;
    if (s.type == 3 && (sum != 1 || nonzero != 1)) return false;
    if (s.type == 4 && nonzero > s.card) return false;
  }
  return true;
}

// The optimum by trying every integer point of the box (type-3 members over {0, 1},
// semicontinuous columns over 0 to their upper level); infinite when none is feasible.
double enumerated_optimum(const EnumCase &c) {
  kxtest::DenseLp box = c.lp;
  for (size_t k = 0; k < c.scCols.size(); ++k) {
    box.l[static_cast<size_t>(c.scCols[k])] = 0.0;
    box.u[static_cast<size_t>(c.scCols[k])] = c.scUp[k];
  }
  for (const SetSpec &s : c.sets)
    if (s.type == 3)
      for (int j : s.members) {
        box.l[static_cast<size_t>(j)] = 0.0;
        box.u[static_cast<size_t>(j)] = 1.0;
      }
  const size_t n = box.c.size();
  std::vector<int> x(n);
  for (size_t j = 0; j < n; ++j) x[j] = static_cast<int>(box.l[j]);
  double best = INFINITY;
  for (;;) {
    bool ok = meets_sets(c, x);
    for (size_t i = 0; i < box.b.size() && ok; ++i) {
      double act = 0.0;
      for (size_t j = 0; j < n; ++j) act += box.a[i][j] * x[j];
      const char t = box.types[i];
      ok = t == 'L' ? act <= box.b[i] : t == 'G' ? act >= box.b[i] : act == box.b[i];
    }
    if (ok) {
      double obj = 0.0;
      for (size_t j = 0; j < n; ++j) obj += box.c[j] * x[j];
      best = std::min(best, obj);
    }
    size_t k = 0;
    while (k < n && x[k] >= static_cast<int>(box.u[k])) {
      x[k] = static_cast<int>(box.l[k]);
      ++k;
    }
    if (k == n) break;
    ++x[k];
  }
  return best;
}

kxtest::DenseLp int_lp(std::vector<double> c, std::vector<double> l, std::vector<double> u,
                       std::vector<std::vector<double>> a, std::vector<double> b, std::string rowTypes) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = std::move(c);
  lp.l = std::move(l);
  lp.u = std::move(u);
  lp.a = std::move(a);
  lp.b = std::move(b);
  lp.types = std::move(rowTypes);
  return lp;
}

// Models whose type-3 members have a lower bound above 0 before the solve: the big-M
// values of the other sets must allow the points where such a member is 0.
std::vector<EnumCase> enum_cases() {
  std::vector<EnumCase> v;
  // {a, b} type 3 with a in [2, 5], {c, a} type 1, a + c <= 2, min -c: a = 0, b = 1,
  // c = 2 gives -2 (with a >= 2 the row would force c = 0).
  v.push_back({"sos3_frees_sos1_member", int_lp({0, 0, -1}, {2, 0, 0}, {5, 1, 4}, {{1, 0, 1}}, {2}, "L"),
               {{3, 0, {0, 1}}, {1, 0, {2, 0}}}, {}, {}, {}});
  // 6x0 + x2 + x3 + 5x4 <= 7 cannot hold while x0 >= 2; as a type-3 member x0 is 0 or 1:
  // x1 = x3 = 1 gives -5.
  v.push_back({"sos3_member_bound_breaks_row",
               int_lp({-5, -5, -4, 0, -2}, {2, 0, 0, 1, 0}, {3, 1, 3, 3, 2}, {{6, 0, 1, 1, 5}}, {7}, "L"),
               {{2, 0, {4, 1, 3}}, {3, 0, {2, 1}}, {3, 0, {4, 1, 2, 0}}}, {}, {}, {}});
  // 3x2 + 2x3 <= 4 with x3 in [2, 5] would fix x2 at 0 for the type-2 set's big-M; as a
  // type-3 member x3 may be 0 and x2 = 1 gives 4.
  v.push_back({"sos3_frees_sos2_member",
               int_lp({5, -3, 4, 1}, {0, 0, 0, 2}, {1, 1, 2, 5}, {{0, 0, 3, 2}}, {4}, "L"),
               {{3, 0, {2, 3, 0}}, {2, 0, {0, 2, 1, 3}}, {4, 0, {0, 1, 3}}}, {0, 1}, {2, 0}, {5, 2}});
  // A semicontinuous column x0 in {0} or [2, 4] in a cardinality-1 set with x1, a type-3
  // member of old range [1, 3]; x0 + 2x1 + x2 <= 4, min -x0 - x2. x1 = 1 keeps x0 at 0
  // (objective 0); x2 = 1 frees x0 up to 3: -4 (x1 >= 1 would have capped x0 at 2).
  v.push_back({"sos3_with_card_and_sc", int_lp({-1, 0, -1}, {0, 1, 0}, {4, 3, 1}, {{1, 2, 1}}, {4}, "L"),
               {{3, 0, {1, 2}}, {4, 1, {0, 1}}}, {0}, {2}, {4}});
  return v;
}

// Members that may be negative: a set counts a negative member as nonzero.
std::vector<EnumCase> negative_cases() {
  std::vector<EnumCase> v;
  // Type 1 {x0, x1}, x0 in [-3, 3], x1 in [0, 2], min x0 - x1: x0 = -3 alone gives -3
  // (both nonzero would give -5).
  v.push_back({"sos1", int_lp({1, -1}, {-3, 0}, {3, 2}, {{1, 1}}, {10}, "L"), {{1, 0, {0, 1}}}, {}, {}, {}});
  // Type 2 {x0, x1, x2}, x0 and x2 in [-2, 2] are not neighbours, min x0 + x2: -2.
  v.push_back({"sos2", int_lp({1, 0, 1}, {-2, 0, -2}, {2, 1, 2}, {{1, 1, 1}}, {10}, "L"),
               {{2, 0, {0, 1, 2}}}, {}, {}, {}});
  // Cardinality 1 over three columns in [-1, 1], min x0 + x1 + x2: -1.
  v.push_back({"card", int_lp({1, 1, 1}, {-1, -1, -1}, {1, 1, 1}, {{1, 1, 1}}, {10}, "L"),
               {{4, 1, {0, 1, 2}}}, {}, {}, {}});
  // Cardinality 0 over one member in [-1, 2], min -5x0 + 4x1, 6x1 <= 5: x1 = 0, x0 = 3.
  v.push_back({"card0", int_lp({-5, 4}, {0, -1}, {3, 2}, {{0, 6}}, {5}, "L"), {{4, 0, {1}}}, {}, {}, {}});
  // A type-2 set of four over mixed signs with three rows (a swept model): 15.
  v.push_back({"sos2_rows",
               int_lp({3, 3, 0, 4, 1}, {0, 2, -2, 0, -2}, {3, 5, 1, 1, 0},
                      {{3, 0, 5, 0, 0}, {3, -1, 4, 1, 0}, {-1, 0, -2, 0, 0}}, {9, 7, 8}, "LGL"),
               {{2, 0, {1, 0, 4, 2}}}, {}, {}, {}});
  // Type 1 and cardinality 2 sets sharing members in [-2, 3], x2 semicontinuous in {0}
  // or [1, 3], min 4x0 - 4x1 - 2x3, -2x2 <= 6 (a swept model): -12.
  v.push_back({"shared", int_lp({4, -4, 0, -2}, {-2, -2, 0, -1}, {3, 3, 1, 0}, {{0, 0, -2, 0}}, {6}, "L"),
               {{1, 0, {2, 3, 0, 1}}, {4, 2, {1, 0, 2}}, {1, 0, {1, 0, 3}}}, {2}, {1}, {3}});
  return v;
}

// Solves one case and compares with the enumeration (an assertion ends only this case).
void solve_and_enumerate(const EnumCase &c) {
  const double want = enumerated_optimum(c);
  ASSERT_TRUE(std::isfinite(want));
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, c.lp, std::string(c.lp.c.size(), 'I')), 0);
  std::string types;
  std::vector<int> card, beg(1, 0), members;
  for (const SetSpec &s : c.sets) {
    types.push_back(s.type);
    card.push_back(s.card);
    members.insert(members.end(), s.members.begin(), s.members.end());
    beg.push_back(static_cast<int>(members.size()));
  }
  ASSERT_EQ(KXloadSETSData(em.model, static_cast<int>(c.sets.size()), types.data(), card.data(), beg.data(),
                           members.data()),
            0);
  if (!c.scCols.empty()) {
    ASSERT_EQ(KXloadSemiContData(em.model, static_cast<int>(c.scCols.size()), c.scCols.data(),
                                 c.scLow.data(), c.scUp.data()),
              0);
  }
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, want, 1e-6);
  std::vector<int> xi;
  for (double v : r.x) {
    EXPECT_NEAR(v, std::round(v), 1e-6);
    xi.push_back(static_cast<int>(std::lround(v)));
  }
  EXPECT_TRUE(meets_sets(c, xi));
}

}  // namespace

TEST(ApiMipSets, TypeThreeMembersOfOldRangeKeepTheOtherSetsOptimaByEnumeration) {
  for (const EnumCase &c : enum_cases()) {
    SCOPED_TRACE(c.name);
    solve_and_enumerate(c);
  }
}

TEST(ApiMipSets, SemicontinuousColumnsOfLevelZeroSolveAsPlainColumns) {
  // min 2x0 - x2 - 3x3, 3x0 + 3x1 - 2x2 - x3 >= 8, all integer, x1 semicontinuous of
  // level 0 (so a plain column in [0, 3]): x1 = 3, x3 = 1 gives -3; with a set of two
  // members (which needs no rows) beside it or not.
  for (bool withSet : {false, true}) {
    SCOPED_TRACE(withSet ? "with a set" : "alone");
    EnvModel em;
    kxtest::DenseLp lp = int_lp({2, 0, -1, -3}, {0, 0, 0, 0}, {3, 3, 2, 1}, {{3, 3, -2, -1}}, {8}, "G");
    ASSERT_EQ(load_mip(em.model, lp, "IIII"), 0);
    if (withSet) {
      const char type[] = {2, 0};
      const int beg[] = {0, 2}, members[] = {1, 2};
      ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, beg, members), 0);
    }
    const int col[] = {1};
    const double lo[] = {0}, up[] = {3};
    ASSERT_EQ(KXloadSemiContData(em.model, 1, col, lo, up), 0);
    const ModelData before = data_of(em.model);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -3.0, 1e-9);
    expect_same(before, data_of(em.model), "after the solve");
    // The column's bounds stay closed to the host.
    const double v = 1.0;
    EXPECT_EQ(KXmodifyLowerBounds(em.model, 1, col, &v), KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE);
  }
}

TEST(ApiMipSets, NegativeMembersCountAsNonzeroByEnumeration) {
  for (const EnumCase &c : negative_cases()) {
    SCOPED_TRACE(c.name);
    solve_and_enumerate(c);
  }
}

// max -5x0 + 5x1 + 2x2 + 5x3 with x0 - 3x1 = a, x2 = b, 3x0 - x1 - 2x2 <= 3a - 2b (and
// rows that change nothing but the propagation), x3 integer and semicontinuous at 0 or 1, SOS2 {x4, x0, x2, x1}.  The rows pin x1 at 0,
// but the bound propagated for it is a rounding error just above 0: the optimum takes
// x0 = a, x2 = b, x3 = 1, x1 = 0, and a member row with the rounding error as the
// binary's coefficient made the solve miss it (or call the model infeasible).
TEST(ApiMipSets, MemberPinnedAtZeroByRoundedRows) {
  const double a = 3.0045838160127607, b = 1.3390814854799737;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-5, 5, 2, 5, 0};
  lp.a = {{1, -3, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0},
          {0, 0, 0, -1, 0}, {-2, -1, 0, 0, 0}, {3, -1, -2, 0, 0}};
  lp.b = {a, -2, b, 0, -8.0091676320255214, 6.3355884770783337};
  lp.types = "EGELGL";
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {4, 1, 5, 1, 2};
  const double optimum = -5 * a + 2 * b + 5;
  for (int heuristics : {1, 0}) {
    for (int presolve : {0, -1}) {
      SCOPED_TRACE(std::string("heuristics ") + std::to_string(heuristics) + ", presolve " +
                   std::to_string(presolve));
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CCCIC"), 0);
      const char type[] = {2, 0};
      const int beg[] = {0, 4}, members[] = {4, 0, 2, 1};
      ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, beg, members), 0);
      const int col[] = {3};
      const double lo[] = {1}, up[] = {1};
      ASSERT_EQ(KXloadSemiContData(em.model, 1, col, lo, up), 0);
      if (!heuristics) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
      }
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, optimum, 1e-6);
      ASSERT_EQ(r.x.size(), 5u);
      EXPECT_NEAR(r.x[3], 1.0, 1e-9);
      expect_rows_met(lp, r.x, "MIP solution");
    }
  }
}

// max -5x0 + 3x1 - 2x2 + x3 - 2x4, x0 + 2x1 + x3 + x4 >= 5.75, 3x0 = 10.2,
// x0 + 3x1 + 2x3 = 3.4, x1 integer, x3 in [-3, 2], x4 in [-2, 5], SOS2 {x1, x0, x3, x2}:
// x0 = 3.4 is nonzero, so x1 and x3 cannot both be, and 3x1 + 2x3 = 0 holds both at 0;
// x4 = 2.35 gives -21.7.  x3's member row is x3 <= 0 (the rows cap it at 0), a bound the
// root keeps for the node only; once probing has raised its lower bound to 0 too, x3 is
// fixed at the node but not in the solved model, so it must keep its rows (the root
// once took it out of them and returned x3 = 2, its model bound, against the third row).
TEST(ApiMipSets, MemberFixedAtTheNodeOnlyKeepsItsRows) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-5, 3, -2, 1, -2};
  lp.a = {{1, 2, 0, 1, 1}, {3, 0, 0, 0, 0}, {1, 3, 0, 2, 0}};
  lp.b = {5.75, 10.2, 3.4};
  lp.types = "GEE";
  lp.l = {0, 0, 0, -3, -2};
  lp.u = {4, 5, 1, 2, 5};
  for (int presolve : {0, -1}) {
    SCOPED_TRACE(std::string("presolve ") + std::to_string(presolve));
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "CICCC"), 0);
    const char type[] = {2, 0};
    const int beg[] = {0, 4}, members[] = {1, 0, 3, 2};
    ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, beg, members), 0);
    if (presolve == 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -21.7, 1e-6);
    ASSERT_EQ(r.x.size(), 5u);
    expect_rows_met(lp, r.x, "MIP solution");
    EXPECT_NEAR(r.x[3], 0.0, 1e-9);
  }
}
