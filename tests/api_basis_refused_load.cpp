// A refused basis load leaves the model's basis as it was.  The statuses are checked
// against the bounds and codes only while they are copied into the solution record,
// so a basis refused at its last column once left its earlier columns and rows in
// the record: KXgetBasis then answered 0 with a basis of too few basic statuses, the
// basis status still said "basic optimal", the range queries worked on that basis,
// and KXwriteBasis wrote a file that KXreadBasis refuses.
//
// The model:  min -2 x0 - x1 + x2  s.t.  x0 + x1 + x2 <= 5,  x0 - x1 <= 2,
// x0 in [0, 5], x1 in [0, 3], x2 in [1, inf).  Its optimum is -6 at (3, 1, 1) with
// x0 and x1 basic and x2 at its lower bound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

using kxtest::DenseLp;
using kxtest::load;

constexpr double kInf = 1e30;
constexpr double kOptimum = -6.0;

DenseLp small_lp() {
  DenseLp lp;
  lp.c = {-2.0, -1.0, 1.0};
  lp.l = {0.0, 0.0, 1.0};
  lp.u = {5.0, 3.0, kInf};
  lp.types = "LL";
  lp.b = {5.0, 2.0};
  lp.a = {{1.0, 1.0, 1.0}, {1.0, -1.0, 0.0}};
  return lp;
}

struct Basis {
  std::vector<int> cs, rs;
  bool operator==(const Basis &o) const { return cs == o.cs && rs == o.rs; }
};

std::ostream &operator<<(std::ostream &os, const Basis &b) {
  for (int s : b.cs) os << s << ' ';
  os << '|';
  for (int s : b.rs) os << ' ' << s;
  return os;
}

// What the model reports about its basis: the statuses, the basis status and the
// constraint ranges that rest on them.
struct Report {
  int basisRc = -1, basisStatus = -1, rangesRc = -1;
  Basis basis;
  std::vector<double> dec, inc;
};

Report report(KXmodel m) {
  Report r;
  r.basis.cs.assign(3, 99);
  r.basis.rs.assign(2, 99);
  r.dec.assign(2, 0.0);
  r.inc.assign(2, 0.0);
  r.basisRc = KXgetBasis(m, r.basis.cs.data(), r.basis.rs.data());
  EXPECT_EQ(0, KXgetInfo(m, KX_IINFO_BASIC_STATUS, &r.basisStatus));
  r.rangesRc = KXgetConstraintRanges(m, r.dec.data(), r.inc.data());
  return r;
}

void expect_same(const Report &before, const Report &after) {
  EXPECT_EQ(before.basisRc, after.basisRc);
  EXPECT_EQ(before.basis, after.basis);
  EXPECT_EQ(before.basisStatus, after.basisStatus);
  EXPECT_EQ(before.rangesRc, after.rangesRc);
  EXPECT_EQ(before.dec, after.dec);
  EXPECT_EQ(before.inc, after.inc);
}

int count_basic(const Basis &b) {
  int k = 0;
  for (int s : b.cs) k += s >= 0;
  for (int s : b.rs) k += s >= 0;
  return k;
}

struct RefusedCase {
  const char *what;
  Basis basis;
  int withContext;     // code with the kept simplex context of the solve
  int withoutContext;  // code once the solver memory is released
};

const RefusedCase kRefused[] = {
    // The slack basis, refused at the last column for its bounds.
    {"free status on [1, inf)", {{-1, -1, -3}, {0, 0}},
     KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND, KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND},
    {"upper status without upper bound", {{-1, -1, -2}, {0, 0}},
     KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND, KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND},
    // No status code at all in the last column.
    {"code -7 in the last column", {{-1, 0, -7}, {0, -1}}, KXERR_INVALID_COLUMN_BASIS_STATUS,
     KXERR_INTERNAL_ERROR},
    // A slack at its upper bound in the last row.
    {"row at upper", {{-1, -1, -1}, {0, -2}}, KXERR_INVALID_SLACK_BASIS_STATUS,
     KXERR_INTERNAL_ERROR},
};

TEST(BasisRefusedLoad, LeavesTheSolvedBasisInPlace) {
  for (const RefusedCase &c : kRefused) {
    for (bool keepContext : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (keepContext ? ", context kept" : ", no context"));
      EnvModel em;
      const DenseLp lp = small_lp();
      ASSERT_EQ(0, load(em.model, lp));
      int status = 0;
      ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status));
      ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      const Report before = report(em.model);
      ASSERT_EQ(0, before.basisRc);
      ASSERT_EQ(2, count_basic(before.basis));
      // The range queries set up a context of their own; it goes with the rest.
      if (!keepContext) KXfreeSolverMemory(em.model);

      EXPECT_EQ(keepContext ? c.withContext : c.withoutContext,
                KXloadBasis(em.model, c.basis.cs.data(), c.basis.rs.data()));
      const Report after = report(em.model);
      expect_same(before, after);

      // What the model still reports can be written and read back.
      char path[] = "/tmp/kavor_refused_basis_XXXXXX";
      const int fd = mkstemp(path);
      ASSERT_GE(fd, 0);
      close(fd);
      ASSERT_EQ(0, KXwriteBasis(em.model, path, 1));
      EnvModel other;
      ASSERT_EQ(0, load(other.model, lp));
      EXPECT_EQ(0, KXreadBasis(other.model, path, 1));
      std::remove(path);

      // The next solve still reaches the optimum.
      ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status));
      EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      double obj = 0.0;
      ASSERT_EQ(0, KXgetObjective(em.model, &obj));
      EXPECT_NEAR(kOptimum, obj, 1e-9);
      EXPECT_EQ(before.basis, report(em.model).basis);
    }
  }
}

// A refused start-point file goes through the same load: the basis stays.
TEST(BasisRefusedLoad, StartPointFileWithABadStatusKeepsTheBasis) {
  EnvModel em;
  const DenseLp lp = small_lp();
  ASSERT_EQ(0, load(em.model, lp));
  char x0[] = "x0", x1[] = "x1", x2[] = "x2", r0[] = "r0", r1[] = "r1";
  char *cols[] = {x0, x1, x2}, *rows[] = {r0, r1};
  ASSERT_EQ(0, KXloadNameData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols,
                              nullptr));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status));
  const Report before = report(em.model);
  char path[] = "/tmp/kavor_refused_start_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text =
      "x0 0 0 KX_BASTYPE_ATLO\n"
      "x1 0 0 KX_BASTYPE_ATLO\n"
      "x2 1 0 KX_BASTYPE_ATUP\n"
      "r0 0 0 KX_BASTYPE_BAS\n"
      "r1 0 0 KX_BASTYPE_BAS\n";
  ASSERT_EQ(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
  close(fd);
  EXPECT_EQ(KXERR_BASIS_STATUS_DOES_NOT_MATCH_BOUND, KXreadVarStartPoint(em.model, path));
  std::remove(path);
  expect_same(before, report(em.model));
}

}  // namespace
