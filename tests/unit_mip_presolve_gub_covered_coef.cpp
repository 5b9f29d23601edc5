// Coefficient tightening of a row covered by GUB groups, on hand-built rows: the own
// entries' coefficient rules, the significance threshold (and its looser form on
// variable-bound rows), member reduction and lifting, the group shift and the
// substitution of an equality group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_gub_groups.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

TEST(UnitMipPresolveGubCoveredCoef, CoefficientsAgainstTheGroupRoom) {
  // Row 0 is the covered row; later rows are the set rows of its GUB groups.
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *rowTypes, *colTypes;
    std::vector<double> l, u;
    std::vector<int> label, kind;
    int g, G, rowClass;  // rowClass 0: as classified
    std::vector<double> after;
    double rhs;
    int rewritten;
  };
  const std::vector<Case> cases = {
      {"x1 + x2 + 3y <= 3 becomes x1 + x2 + y <= 1", {{1, 1, 3}, {1, 1, 0}}, {3, 1}, "LL", "III", {0, 0, 0},
       {1, 1, 1}, {1, 1, 2}, {1, 1, 1}, 1, 2, 0, {1, 1, 1}, 1, 0},
      {"5x + 2y <= 6 becomes x + y <= 1", {{5, 2}}, {6}, "L", "II", {0, 0}, {1, 1}, {1, 2}, {1, 1}, 0, 2, 0, {1, 1}, 1,
       0},
      {"a column of range 1 loses the room it cannot use", {{10, 1}}, {31.2}, "L", "II", {3, 0}, {4, 1}, {1, 2},
       {GUB_KIND_INTEGER, 1}, 0, 2, ROWCLASS_MIXED, {9.8, 1}, 30.4, 0},
      {"a change below the threshold is not made", {{10, 1}}, {31.0005}, "L", "II", {3, 0}, {4, 1}, {1, 2},
       {GUB_KIND_INTEGER, 1}, 0, 2, ROWCLASS_MIXED, {10, 1}, 31.0005, 0},
      {"but is on a variable-bound row", {{10, 1}}, {31.0005}, "L", "II", {3, 0}, {4, 1}, {1, 2}, {GUB_KIND_INTEGER, 1},
       0, 2, ROWCLASS_VARBOUND, {9.9995, 1}, 31.0005 - 0.002, 0},
      {"an equality row keeps its coefficients", {{5, 2}}, {6}, "E", "II", {0, 0}, {1, 1}, {1, 2}, {1, 1}, 0, 2, 0,
       {5, 2}, 6, 0},
      {"an equality group of equal coefficients leaves", {{2, 2, 1}, {1, 1, 0}}, {3, 1}, "LE", "III", {0, 0, 0},
       {1, 1, 1}, {1, 1, 2}, {2, 2, 1}, 1, 2, 0, {0, 0, 1}, 1, 1},
      {"members lifted to the room the row leaves", {{1, 1, 1}, {1, 1, 0}}, {3, 1}, "LL", "III", {0, 0, 0},
       {1, 1, 1}, {1, 1, 2}, {1, 1, 1}, 1, 2, 0, {2, 2, 1}, 3, 0},
      {"a member reduced to the room", {{-3, -1, 1}, {1, 1, 0}}, {0, 1}, "LL", "III", {0, 0, 0}, {1, 1, 1},
       {1, 1, 2}, {1, 1, 1}, 1, 2, 0, {-1, -1, 1}, 0, 0},
      {"a group shifted by the room", {{2, 2, 1}, {1, 1, 0}}, {3, 1}, "LL", "III", {0, 0, 0}, {1, 1, 1}, {1, 1, 2},
       {1, 1, 1}, 1, 2, 0, {0, 0, 1}, 1, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const int n = static_cast<int>(k.l.size());
    Work w(make(std::vector<double>(static_cast<size_t>(n), 0.0), k.a, k.b, k.rowTypes, k.l, k.u), k.colTypes);
    ASSERT_EQ(refreshed(w), 0);
    if (k.rowClass) w.ctx.lp->rowClass[0] = static_cast<unsigned char>(k.rowClass);
    Grouped G;
    group_row(w, 0, k.label, k.kind, k.g, k.G, &G);
    int rewritten = 0, changed = 0;
    gub_covered_coef_tighten(1, 1, &w.ctx, &w.counts, &G.R, &rewritten, &changed);
    const std::vector<double> after = row_of(w, 0, n);
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(after[static_cast<size_t>(j)], k.after[static_cast<size_t>(j)], 1e-12) << "column " << j;
      double inCol = 0.0;
      for (const MpreEntry &e : w.ctx.lp->colMatrix[static_cast<size_t>(j)])
        if (e.index == 0) inCol = e.value;
      EXPECT_EQ(inCol, after[static_cast<size_t>(j)]) << "column " << j;
    }
    EXPECT_NEAR(w.ctx.rhs[0], k.rhs, 1e-12);
    EXPECT_EQ(changed, k.after != k.a[0] ? 1 : 0);
    EXPECT_EQ(rewritten, k.rewritten);
  }
}

TEST(UnitMipPresolveGubCoveredCoef, SizeLimitAndPositionList) {
  // x0 + ... + x148 + 200 x149 <= 200 over binaries: x0..x100 GUB groups of one member
  // each (g = 101), the others groups of their own.  The own entry x149 may drop to 149,
  // but only the listed variant works on a row this wide.
  const int n = 150;
  std::vector<double> row(n, 1.0);
  row[n - 1] = 200;
  for (int listed = 0; listed < 2; ++listed) {
    SCOPED_TRACE(listed ? "listed" : "scanned");
    Work w(make(std::vector<double>(n, 0.0), {row}, {200}, "L", std::vector<double>(n, 0.0),
                std::vector<double>(n, 1.0)),
           std::string(n, 'I').c_str());
    ASSERT_EQ(refreshed(w), 0);
    std::vector<int> label(n), kind(n, 1);
    for (int j = 0; j < n; ++j) label[static_cast<size_t>(j)] = j + 1;
    Grouped G;
    group_row(w, 0, label, kind, 101, n, &G);
    std::vector<int> list(n);
    for (int p = 0; p < n; ++p) list[static_cast<size_t>(p)] = p;
    int rewritten = 0, changed = 0;
    if (listed) gub_covered_coef_tighten_listed(1, 1, &w.ctx, &w.counts, &G.R, &rewritten, &changed, list.data(), n);
    else gub_covered_coef_tighten(1, 1, &w.ctx, &w.counts, &G.R, &rewritten, &changed);
    EXPECT_EQ(changed, listed);
    EXPECT_DOUBLE_EQ(row_of(w, 0, n)[n - 1], listed ? 149.0 : 200.0);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], listed ? 149.0 : 200.0);
  }
}
