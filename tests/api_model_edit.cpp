// Edits, additions and deletions through the public interface: every dependent
// structure (names, matrix, quadratic blocks, cones, sets, semicontinuous list) is
// renumbered consistently, checked through the getters; refused calls give their
// codes and leave the model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// 4 rows, 6 columns, named; column j has entries in rows j % 4 and (j + 1) % 4 with
// value 10 * row + j, so that every entry names its row and column.
void load_base(KXmodel m) {
  // The costs, right-hand sides and upper bounds are distinct from the values the edits write, so
  // a stray write shows up in a comparison. The constant is loaded as 0.0, which a later test
  // relies on when it shifts the objective.
  const double c[6] = {1, 2, 3, 4, 5, 6};
  const double b[4] = {10, 20, 30, 40};
  const double l[6] = {0, 0, 0, 0, 0, 0};
  const double u[6] = {10, 10, 10, 10, 10, 10};
  std::vector<int> beg, rows;
  std::vector<double> val;
  for (int j = 0; j < 6; ++j) {
    beg.push_back(static_cast<int>(rows.size()));
    int r1 = j % 4, r2 = (j + 1) % 4;
    // Rows must ascend within a column. This matters for column 3, whose rows 3 and 4 % 4 = 0 wrap
    // around: without the swap it would be listed as 3, 0. It ends up as (0, 3), (3, 33).
    if (r1 > r2) std::swap(r1, r2);
    for (int r : {r1, r2}) {
      rows.push_back(r);
      val.push_back(10.0 * r + j);
    }
  }
  // The closing start, 12 here, ends the last column. No length array is passed below, so each
  // length is the distance to the next start.
  beg.push_back(static_cast<int>(rows.size()));
  // ASSERT leaves just this helper when it fails, not the calling test, which then goes on with
  // whatever the model holds.
  ASSERT_EQ(KXloadLPData(m, 4, 6, KX_MIN, 0.0, c, b, "LGEL", static_cast<int>(rows.size()),
                         beg.data(), nullptr, val.data(), rows.data(), l, u),
            0);
  char r0[] = "r0", r1[] = "r1", r2[] = "r2", r3[] = "r3";
  char *rn[4] = {r0, r1, r2, r3};
  std::vector<std::string> cn = {"x0", "x1", "x2", "x3", "x4", "x5"};
  char *vn[6];
  // The pointers reach into the strings of cn, so cn must not be resized or go out of scope before
  // the names are loaded.
  for (int j = 0; j < 6; ++j) vn[j] = cn[j].data();
  ASSERT_EQ(KXloadNameData(m, "t", nullptr, nullptr, nullptr, nullptr, rn, vn, nullptr), 0);
}

// The model as the getters see it.
struct Snapshot {
  int n = 0, m = 0, nz = 0, sense = 0;
  double k = 0;
  std::vector<double> c, b, l, u, a;
  std::vector<char> t, vt;
  std::vector<int> beg, len, rows;
  std::vector<std::string> rn, cn;
  // Doubles are compared exactly, since an untouched model must give back the same bits. Column
  // starts count too, so data that merely moved in storage compare as different. Cones, sets,
  // quadratic terms and semicontinuous columns are not part of the comparison; the tests read
  // those with their own getters.
  bool operator==(const Snapshot &o) const {
    return n == o.n && m == o.m && nz == o.nz && sense == o.sense && k == o.k && c == o.c &&
           b == o.b && l == o.l && u == o.u && a == o.a && t == o.t && vt == o.vt && beg == o.beg &&
           len == o.len && rows == o.rows && rn == o.rn && cn == o.cn;
  }
};

// Asks for the dimensions first, because they size each array handed to the getters after it. The
// checks are EXPECT, not ASSERT, since ASSERT cannot be used in a function that returns a value.
Snapshot snap(KXmodel md) {
  Snapshot s;
  EXPECT_EQ(KXgetDimensions(md, &s.n, &s.m, nullptr, &s.nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  s.c.resize(s.n);
  s.l.resize(s.n);
  s.u.resize(s.n);
  s.b.resize(s.m);
  // One char more than there are rows leaves room for a string terminator; the column types below
  // get the same.
  s.t.resize(s.m + 1);
  s.beg.resize(s.n + 1);
  s.len.resize(s.n);
  // The extra element keeps data() a usable pointer even for a matrix without entries. It stays 0
  // on both sides of a comparison unless the getter writes it.
  s.a.resize(s.nz + 1);
  s.rows.resize(s.nz + 1);
  EXPECT_EQ(KXgetLPData(md, &s.sense, &s.k, s.c.data(), s.b.data(), s.t.data(), s.beg.data(),
                        s.len.data(), s.a.data(), s.rows.data(), s.l.data(), s.u.data()),
            0);
  s.vt.resize(s.n + 1);
  KXgetVarType(md, s.vt.data());
  char buf[256];
  // A name is stored only if its getter succeeds, so a refused name makes the list shorter and the
  // comparison fails. An unnamed row whose getter succeeds is kept as an empty string.
  for (int i = 0; i < s.m; ++i)
    if (KXgetConstraintNamei(md, i, buf) == 0) s.rn.push_back(buf);
  for (int j = 0; j < s.n; ++j)
    if (KXgetVariableNamej(md, j, buf) == 0) s.cn.push_back(buf);
  return s;
}

// Entries of column j as (row, value) pairs.
std::vector<std::pair<int, double>> column(const Snapshot &s, int j) {
  // Uses start plus length instead of the next start, so free room between columns does not
  // matter. The stored order is kept, and the expected lists in the tests depend on it.
  std::vector<std::pair<int, double>> out;
  for (int k = s.beg[j]; k < s.beg[j] + s.len[j]; ++k) out.emplace_back(s.rows[k], s.a[k]);
  return out;
}

// Returns the members in stored order and writes the cone's type to *type. The getter is told no
// capacity, so a cone read through here may have at most 16 members; the models below have at most
// 8 columns.
std::vector<int> cone_members(KXmodel m, int k, char *type) {
  int nnz = 0;
  std::vector<int> cols(16);
  EXPECT_EQ(KXgetConeDatai(m, k, type, &nnz, cols.data()), 0);
  cols.resize(nnz);
  return cols;
}

// Counterpart of cone_members for sets, with the same limit of 16 members. The cardinality is
// fetched but not returned.
std::vector<int> set_members(KXmodel m, int k, char *type) {
  int card = 0, nnz = 0;
  std::vector<int> cols(16);
  EXPECT_EQ(KXgetSETSDatai(m, k, type, &card, &nnz, cols.data()), 0);
  cols.resize(nnz);
  return cols;
}

// Deletes column 2 and then column 1 from a model where both sit in cones and sets, so each step
// has to drop members, shift the higher indices and discard what became too small. The later steps
// work on the renumbered model, so their order matters.
TEST(ModelEdit, DeletingColumnsRenumbersConesSetsSemicontinuousAndNames) {
  EnvModel f;
  load_base(f.model);
  const int cbeg[3] = {0, 3, 6}, ccols[6] = {1, 2, 3, 4, 5, 0};
  // Cone 0 is 'Q' on {1, 2, 3} and cone 1 is 'R' on {4, 5, 0}. The second list is unsorted on
  // purpose of the check below: renumbering must not reorder members.
  ASSERT_EQ(KXloadConeData(f.model, 2, "QR", cbeg, ccols), 0);
  // Set types are the numeric values 1 and 2, not the characters '1' and '2'.
  const char stype[2] = {1, 2};
  const int sbeg[3] = {0, 3, 6}, scols[6] = {0, 2, 4, 1, 3, 5};
  ASSERT_EQ(KXloadSETSData(f.model, 2, stype, nullptr, sbeg, scols), 0);
  const int sc[2] = {2, 5};
  const double scl[2] = {1, 2}, scu[2] = {7, 8};
  ASSERT_EQ(KXloadSemiContData(f.model, 2, sc, scl, scu), 0);
  const Snapshot before = snap(f.model);

  const int del = 2;
  ASSERT_EQ(KXdeleteVariables(f.model, 1, &del), 0);
  const Snapshot s = snap(f.model);
  ASSERT_EQ(s.n, 5);
  EXPECT_EQ(s.cn, (std::vector<std::string>{"x0", "x1", "x3", "x4", "x5"}));
  for (int j = 0; j < 5; ++j) {
    // Maps a new index to the old one across the gap left by column 2: new 1 is old 1, new 2 is
    // old 3, new 4 is old 5.
    const int old = j < 2 ? j : j + 1;
    EXPECT_EQ(column(s, j), column(before, old)) << "column " << j;
    EXPECT_EQ(s.c[j], before.c[old]);
  }
  EXPECT_EQ(s.nz, before.nz - before.len[2]);
  char t = 0;
  // {1, 2, 3} loses 2 and its 3 becomes 2. In the same way {4, 5, 0} turns into {3, 4, 0} below,
  // with 0 still last.
  EXPECT_EQ(cone_members(f.model, 0, &t), (std::vector<int>{1, 2}));
  EXPECT_EQ(t, 'Q');
  EXPECT_EQ(cone_members(f.model, 1, &t), (std::vector<int>{3, 4, 0}));
  EXPECT_EQ(t, 'R');
  EXPECT_EQ(set_members(f.model, 0, &t), (std::vector<int>{0, 3}));
  EXPECT_EQ(set_members(f.model, 1, &t), (std::vector<int>{1, 2, 4}));
  int nsc = 0, scx[4];
  double lo[4], up[4];
  ASSERT_EQ(KXgetSemiContData(f.model, &nsc, scx, lo, up), 0);
  // The entry of column 2 went with the column. The entry of column 5 remains, now as column 4,
  // and must bring its own bounds 2 and 8 rather than those of the removed entry.
  ASSERT_EQ(nsc, 1);
  EXPECT_EQ(scx[0], 4);
  EXPECT_EQ(lo[0], 2);
  EXPECT_EQ(up[0], 8);
  int idx = -1;
  EXPECT_EQ(KXgetVariableIndex(f.model, "x5", &idx), 0);
  EXPECT_EQ(idx, 4);

  // The first member of the 'Q' cone goes: the cone goes with it.  One member of the
  // type-2 set with three members goes: the set goes (type 2 needs more than two).
  const int del2[2] = {1, 99};  // the out-of-range entry is skipped
  ASSERT_EQ(KXdeleteVariables(f.model, 2, del2), 0);
  int ncones = 0;
  ASSERT_EQ(KXgetDimensions(f.model, nullptr, nullptr, &ncones, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  // The 'R' cone moves up to index 0, and its members {3, 4, 0} become {2, 3, 0} because columns
  // above the deleted column 1 shift down.
  EXPECT_EQ(ncones, 1);
  EXPECT_EQ(cone_members(f.model, 0, &t), (std::vector<int>{2, 3, 0}));
  int nsets = 0, ntnz = 0;
  ASSERT_EQ(KXgetSETSData(f.model, &nsets, &ntnz, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nsets, 1);
  // The type-1 set stays with two members: {0, 3} does not contain column 1, so only the 3 moves
  // to 2.
  EXPECT_EQ(set_members(f.model, 0, &t), (std::vector<int>{0, 2}));

  // Semicontinuous deletion takes positions in the list.
  const int pos0 = 0;
  ASSERT_EQ(KXdeleteSemiContVars(f.model, 1, &pos0), 0);
  // Passes if the getter fails or if it succeeds with a count of 0. The status has to be part of
  // the test because nsc still holds 1 from the earlier call when a failing getter leaves it
  // alone.
  EXPECT_NE(KXgetSemiContData(f.model, &nsc, scx, lo, up) == 0 && nsc > 0, true);
  // Cones and sets by index; invalid indices change nothing.
  const int bad[2] = {-1, 7};
  // Both indices are skipped and the call returns 0, unlike KXdeleteConstraints, which refuses a
  // list with an index out of range.
  ASSERT_EQ(KXdeleteCones(f.model, 2, bad), 0);
  EXPECT_EQ(cone_members(f.model, 0, &t).size(), 3u);
  const int zero = 0;
  // One cone and one set are left, each at index 0, so the same array serves both deletions and
  // both counts must then read 0.
  ASSERT_EQ(KXdeleteCones(f.model, 1, &zero), 0);
  ASSERT_EQ(KXdeleteSETS(f.model, 1, &zero), 0);
  ASSERT_EQ(KXgetDimensions(f.model, nullptr, nullptr, &ncones, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(ncones, 0);
  ASSERT_EQ(KXgetSETSData(f.model, &nsets, &ntnz, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nsets, 0);
}

// Deletes rows, then a column, then the quadratic terms of a row, and follows the same four terms
// through all three steps: 4 terms, then 3, then 2, then 0.
TEST(ModelEdit, DeletingRowsRenumbersMatrixNamesAndQuadraticBlocks) {
  EnvModel f;
  load_base(f.model);
  // Objective terms and terms of rows 2 and 3.
  const int qr[4] = {-1, 2, 3, 3}, q1[4] = {0, 1, 4, 5}, q2[4] = {0, 1, 4, 5};
  // Row -1 stands for the objective. The terms are x0*x0 with 1 in the objective, x1*x1 with 2 in
  // row 2, and x4*x4 with 3 and x5*x5 with 4 in row 3.
  const double qv[4] = {1, 2, 3, 4};
  ASSERT_EQ(KXloadQCData(f.model, 4, qr, q1, q2, qv), 0);
  const Snapshot before = snap(f.model);
  // The list need not ascend. Rows 1 and 3 survive and become rows 0 and 1.
  const int del[2] = {2, 0};
  ASSERT_EQ(KXdeleteConstraints(f.model, 2, del), 0);
  const Snapshot s = snap(f.model);
  ASSERT_EQ(s.m, 2);
  EXPECT_EQ(s.rn, (std::vector<std::string>{"r1", "r3"}));
  EXPECT_EQ(s.b, (std::vector<double>{20, 40}));
  EXPECT_EQ(s.t[0], 'G');
  EXPECT_EQ(s.t[1], 'L');
  for (int j = 0; j < 6; ++j) {
    std::vector<std::pair<int, double>> want;
    // Builds the expected column by keeping old row 1 as 0 and old row 3 as 1. Column 2, for
    // example, goes from (2, 22), (3, 32) to (1, 32).
    for (auto e : column(before, j))
      if (e.first == 1) want.emplace_back(0, e.second);
      else if (e.first == 3) want.emplace_back(1, e.second);
    EXPECT_EQ(column(s, j), want) << "column " << j;
  }
  int nq = 0;
  ASSERT_EQ(KXgetDimensions(f.model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  // The term of deleted row 2 is gone. The objective's term keeps row -1, which must not be
  // renumbered, and both terms of old row 3 now belong to row 1.
  ASSERT_EQ(nq, 3);
  int rows[4], c1[4], c2[4];
  double v[4];
  ASSERT_EQ(KXgetQCData(f.model, rows, c1, c2, v), 0);
  EXPECT_EQ(rows[0], -1);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(rows[1], 1);
  EXPECT_EQ(rows[2], 1);
  // Deleting a column of a quadratic term drops the term; the row that loses its last
  // term loses its block.
  const int col = 0;
  ASSERT_EQ(KXdeleteVariables(f.model, 1, &col), 0);
  ASSERT_EQ(KXgetDimensions(f.model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  // The objective's x0*x0 is dropped, and the columns 4 and 5 of the remaining terms shift to 3
  // and 4.
  EXPECT_EQ(nq, 2);
  ASSERT_EQ(KXgetQCData(f.model, rows, c1, c2, v), 0);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(c1[0], 3);
  EXPECT_EQ(c1[1], 4);
  // Quadratic terms of a row go with KXdeleteQCterms.
  const int r1 = 1;
  ASSERT_EQ(KXdeleteQCterms(f.model, 1, &r1), 0);
  ASSERT_EQ(KXgetDimensions(f.model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(nq, 0);
}

// Grows one model step by step: two rows, one column, coefficients set and removed, then
// compression. Each step refers to indices the earlier ones created, such as row 5 and column 6.
TEST(ModelEdit, AddingRowsAndColumnsAndSettingCoefficients) {
  EnvModel f;
  load_base(f.model);
  const Snapshot before = snap(f.model);
  // Two rows: row 4 on columns 5 and 0, row 5 empty; no types give 'E'.
  const int rbeg[3] = {0, 2, 2}, rcols[2] = {5, 0};
  // The starts {0, 2, 2} give row 4 both entries and row 5 none. Values pair with rcols, so 7.5
  // goes to column 5 and -1.5 to column 0.
  const double rval[2] = {7.5, -1.5}, rhs[2] = {3, 4};
  char n4[] = "r4";
  char *rn[2] = {n4, nullptr};
  ASSERT_EQ(KXaddConstraints(f.model, 2, nullptr, rn, rbeg, rval, rcols, rhs), 0);
  Snapshot s = snap(f.model);
  ASSERT_EQ(s.m, 6);
  EXPECT_EQ(s.t[4], 'E');
  EXPECT_EQ(s.b[5], 4);
  EXPECT_EQ(s.rn[4], "r4");
  // A null pointer in the name array gives an empty name, not a failure.
  EXPECT_EQ(s.rn[5], "");
  // Row 4 is higher than the rows the base model put in these columns, so the new entry must come
  // last.
  EXPECT_EQ(column(s, 5).back(), std::make_pair(4, 7.5));
  EXPECT_EQ(column(s, 0).back(), std::make_pair(4, -1.5));
  EXPECT_EQ(s.nz, before.nz + 2);
  // One column with entries in rows 1 and 5; no bounds give [0, 1e30].
  const int cbeg[2] = {0, 2}, crow[2] = {1, 5};
  const double cval[2] = {2, 3}, cost = 9;
  char y[] = "y";
  char *cn[1] = {y};
  ASSERT_EQ(KXaddVariables(f.model, 1, "I", cn, cbeg, nullptr, cval, crow, &cost, nullptr, nullptr), 0);
  s = snap(f.model);
  ASSERT_EQ(s.n, 7);
  EXPECT_EQ(s.cn[6], "y");
  EXPECT_EQ(s.u[6], 1e30);
  EXPECT_EQ(s.vt[6], 'I');
  // Giving the new column a type must leave the earlier columns, which were loaded without types,
  // continuous.
  EXPECT_EQ(s.vt[0], 'C');
  EXPECT_EQ(column(s, 6), (std::vector<std::pair<int, double>>{{1, 2}, {5, 3}}));
  // Setting coefficients: an existing entry is replaced, new ones inserted in order.
  const int mrows[3] = {3, 0, 5};
  const double mvals[3] = {-8, 11, 12};
  ASSERT_EQ(KXmodifyAj(f.model, 1, 3, mrows, mvals), 0);
  s = snap(f.model);
  // Column 1 held rows 1 and 2. Rows 3, 0 and 5 were given unsorted and are placed around them in
  // ascending order. The 11 in row 0 is the new value; the 11 in row 1 comes from the base model.
  EXPECT_EQ(column(s, 1), (std::vector<std::pair<int, double>>{{0, 11}, {1, 11}, {2, 21}, {3, -8}, {5, 12}}));
  const int drows[2] = {2, 4};  // row 4 is not in column 1: skipped
  ASSERT_EQ(KXdeleteAj(f.model, 1, 2, drows), 0);
  s = snap(f.model);
  EXPECT_EQ(column(s, 1), (std::vector<std::pair<int, double>>{{0, 11}, {1, 11}, {3, -8}, {5, 12}}));
  // Compression leaves the data as it is and squeezes the free room out.
  KXcompressModel(f.model);
  const Snapshot after = snap(f.model);
  EXPECT_EQ(after.a, s.a);
  for (int j = 0; j < after.n; ++j) EXPECT_EQ(column(after, j), column(s, j));
  // With no free room left, each length equals the distance to the next start. The last pass also
  // checks the closing start beg[n].
  for (int j = 0; j + 1 <= after.n; ++j) EXPECT_EQ(after.beg[j + 1] - after.beg[j], after.len[j]);
}

// Each call runs on the same model, so a case that left a change behind would also upset the ones
// after it. Most cases expect an error code; the deletion of objective-nonlinear columns expects 0
// but must still change nothing in the snapshot.
TEST(ModelEdit, RefusedEditsLeaveTheModelUnchanged) {
  EnvModel f;
  load_base(f.model);
  const int cbeg[2] = {0, 3}, ccols[3] = {1, 2, 3};
  ASSERT_EQ(KXloadConeData(f.model, 1, "Q", cbeg, ccols), 0);
  const Snapshot before = snap(f.model);
  KXmodel m = f.model;
  // The first index of rowBad and colBad is valid and the second is one past the end. A call that
  // wrote entry 0 before checking entry 1 would return the right code but fail the snapshot
  // comparison.
  const int ok0 = 0, rowBad[2] = {0, 4}, colBad[2] = {0, 6}, twice[2] = {1, 1};
  const double v2[2] = {5, 6};
  const int rbeg[2] = {0, 2}, rc2[2] = {3, 3}, rcBad[2] = {0, 9};
  const int cbeg2[2] = {0, 1}, crowBad[1] = {4};
  // Lengths past the next start: the arrays the starts describe hold 1 and 2 entries.
  const int cbeg3[3] = {0, 1, 2}, clenLong[2] = {2, 1}, clenLast[2] = {1, 3}, crows3[2] = {0, 1};
  // rcone and coneOther use column 4, which is outside the loaded cone {1, 2, 3}, so a refusal is
  // not caused by that column being taken.
  const int rcone[1] = {4}, coneOther[2] = {1, 4};
  struct Case {
    const char *name;
    int want;
    // The lambdas capture the local arrays by reference and run later in the loop, so those arrays
    // must stay in the same scope as the table.
    std::function<int()> call;
  } cases[] = {
      {"rhs row out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyRHS(m, 2, rowBad, v2); }},
      {"row type unknown", KXERR_PARAMETER_OUT_OF_RANGE, [&] { return KXmodifyConstraintType(m, 2, twice, "LX"); }},
      {"row type row out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyConstraintType(m, 2, rowBad, "GG"); }},
      {"column type unknown", KXERR_PARAMETER_OUT_OF_RANGE, [&] { return KXmodifyVariableType(m, 2, twice, "IZ"); }},
      {"binary with bounds [2, 5]", KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, [&] {
         const double two = 2;
         // Raising the lower bound to 2 leaves column 0 with [2, 10], which has no point in [0,
         // 1]. If this preparation fails, -1 is returned so that the case cannot pass by accident.
         if (KXmodifyLowerBounds(m, 1, &ok0, &two)) return -1;
         // The code is kept in r because the lower bound must go back to 0 before returning;
         // otherwise the snapshot comparison would see the preparation as a change.
         const int r = KXmodifyVariableType(m, 1, &ok0, "B");
         const double zero = 0;
         KXmodifyLowerBounds(m, 1, &ok0, &zero);
         return r;
       }},
      {"lower bound column out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyLowerBounds(m, 2, colBad, v2); }},
      {"upper bound column out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyUpperBounds(m, 2, colBad, v2); }},
      {"cost column out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyObjective(m, 2, colBad, v2); }},
      {"coefficient column out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyAj(m, 6, 1, &ok0, v2); }},
      {"coefficient row out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXmodifyAj(m, 0, 2, rowBad, v2); }},
      {"coefficient row twice", KXERR_INDEX_HAS_DUPLICATES, [&] { return KXmodifyAj(m, 0, 2, twice, v2); }},
      {"coefficient delete column out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXdeleteAj(m, -1, 1, &ok0); }},
      {"coefficient delete row out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXdeleteAj(m, 0, 2, rowBad); }},
      {"added row type unknown", KXERR_INVALID_CONSTRAINT_TYPE, [&] { return KXaddConstraints(m, 1, "X", nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"added row column twice", KXERR_INDEX_HAS_DUPLICATES, [&] { return KXaddConstraints(m, 1, "L", nullptr, rbeg, v2, rc2, v2); }},
      {"added row column out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXaddConstraints(m, 1, "L", nullptr, rbeg, v2, rcBad, v2); }},
      {"added column row out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXaddVariables(m, 1, nullptr, nullptr, cbeg2, nullptr, v2, crowBad, nullptr, nullptr, nullptr); }},
      {"added column longer than its room", KXERR_INVALID_COLUMN_NONZEROES, [&] { return KXaddVariables(m, 2, nullptr, nullptr, cbeg3, clenLong, v2, crows3, nullptr, nullptr, nullptr); }},
      {"added last column past the arrays", KXERR_INVALID_COLUMN_NONZEROES, [&] { return KXaddVariables(m, 2, nullptr, nullptr, cbeg3, clenLast, v2, crows3, nullptr, nullptr, nullptr); }},
      {"added column type unknown", KXERR_PARAMETER_OUT_OF_RANGE, [&] { return KXaddVariables(m, 1, "Q", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"deleted rows repeated", KXERR_INDEX_HAS_DUPLICATES, [&] { return KXdeleteConstraints(m, 2, twice); }},
      {"deleted row out of range", KXERR_INDEX_OUT_OF_RANGE, [&] { return KXdeleteConstraints(m, 2, rowBad); }},
      {"objective-nonlinear deletion on a model with cones", 0, [&] { return KXdeleteNLPobj(m, 2, colBad); }},
      {"'R' cone with one member", KXERR_INVALID_COLUMN_NONZEROES, [&] { return KXmodifyCone(m, 'R', 0, 1, rcone); }},
      {"cone index out of range", KXERR_COLUMN_INDEX_OUT_OF_RANGE, [&] { return KXmodifyCone(m, 'Q', 1, 1, rcone); }},
      {"cone member repeated", KXERR_COLUMN_INDEX_OUT_OF_RANGE, [&] { return KXmodifyCone(m, 'Q', 0, 2, twice); }},
      {"cone type unknown", KXERR_INVALID_CONSTRAINT_TYPE, [&] { return KXmodifyCone(m, 'X', 0, 2, coneOther); }},
      {"no semicontinuous columns", KXERR_COLUMN_INDEX_OUT_OF_RANGE, [&] { return KXmodifySemiContVars(m, 1, &ok0, v2, v2); }},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.call(), c.want) << c.name;
    // Taken after every case, so a failure names the call that altered the model.
    EXPECT_TRUE(snap(m) == before) << c.name;
  }
  // A cone edit with a column of another cone is refused too.
  const int cb2[3] = {0, 1, 2}, cc2[2] = {0, 4};
  // The first cone is removed so that two one-member cones, {0} and {4}, can be loaded. A single
  // member is accepted for 'Q' here, while the table expects 'R' to be refused with one.
  ASSERT_EQ(KXdeleteCones(m, 1, &ok0), 0);
  ASSERT_EQ(KXloadConeData(m, 2, "QQ", cb2, cc2), 0);
  // {1, 4} is refused because column 4 belongs to cone 1. The next check shows cone 0 still
  // holding {0}.
  EXPECT_EQ(KXmodifyCone(m, 'Q', 0, 2, coneOther), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  char t = 0;
  EXPECT_EQ(cone_members(m, 0, &t), (std::vector<int>{0}));
  // The new list is free of other cones' columns, so it is accepted even though it has three
  // members instead of one. Cone 1 must keep {4} when the cone before it grows.
  ASSERT_EQ(KXmodifyCone(m, 'Q', 0, 3, ccols), 0);
  EXPECT_EQ(cone_members(m, 0, &t), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cone_members(m, 1, &t), (std::vector<int>{4}));
}

TEST(ModelEdit, BoundTypeAndConstantEditsFollowTheRules) {
  EnvModel f;
  load_base(f.model);
  const int j = 1;
  const double lo = -1e31, up = 2e30;
  ASSERT_EQ(KXmodifyLowerBounds(f.model, 1, &j, &lo), 0);
  ASSERT_EQ(KXmodifyUpperBounds(f.model, 1, &j, &up), 0);
  Snapshot s = snap(f.model);
  // Bounds beyond 1e30 in size are stored as exactly -1e30 or 1e30: -1e31 and 2e30 are both cut
  // back.
  EXPECT_EQ(s.l[1], -1e30);
  EXPECT_EQ(s.u[1], 1e30);
  // A binary column gets bounds inside [0, 1].
  const int k = 2;
  ASSERT_EQ(KXmodifyVariableType(f.model, 1, &k, "B"), 0);
  s = snap(f.model);
  EXPECT_EQ(s.vt[2], 'B');
  // The base bounds [0, 10] overlap [0, 1], so the upper bound is pulled down to 1 instead of the
  // type being refused.
  EXPECT_EQ(s.u[2], 1);
  // The constant shifts the stored objective of a solved model.
  int status = 0;
  // Column 1 now has no finite bounds, but the minimum is still finite: row 2 reads 21 x1 + 22 x2
  // + 25 x5 = 30, and with x2 <= 1 and x5 <= 10 it keeps x1 above about -11.6.
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  double obj = 0, obj2 = 0;
  ASSERT_EQ(KXgetInfo(f.model, KX_DINFO_POBJ, &obj), 0);
  ASSERT_EQ(KXmodifyObjConstant(f.model, 2.5), 0);
  ASSERT_EQ(KXgetInfo(f.model, KX_DINFO_POBJ, &obj2), 0);
  // There is no second KXoptimize, so the new value must come from adjusting the stored result.
  // The constant was 0 before, hence the shift is the whole 2.5.
  EXPECT_DOUBLE_EQ(obj2, obj + 2.5);
}

}  // namespace

namespace {

// Lists the rows in which column j is nonlinear, in stored order. The values are fetched but
// dropped, and there is room for 16 entries.
std::vector<int> nlp_rows(KXmodel m, int j) {
  int nnz = 0;
  std::vector<int> rows(16);
  std::vector<double> v(16);
  EXPECT_EQ(KXgetNLPVariableDataj(m, j, &nnz, rows.data(), v.data()), 0);
  rows.resize(nnz);
  return rows;
}

TEST(ModelEdit, NonlinearEntriesAndObjectiveColumnsAreAdded) {
  EnvModel f;
  load_base(f.model);
  // Column 2 has entries in rows 2 and 3; rows 0 and 3 become nonlinear (row 0 is
  // inserted as a matrix entry with the given value).
  const int rows[2] = {0, 3};
  const double vals[2] = {4.5, 6.5};
  ASSERT_EQ(KXaddNLPAj(f.model, 2, 2, rows, vals), 0);
  EXPECT_EQ(nlp_rows(f.model, 2), (std::vector<int>{0, 3}));
  Snapshot s = snap(f.model);
  // Column 2 began as (2, 22), (3, 32). Row 0 is inserted with 4.5, while row 3 exists already and
  // has its 32 replaced by 6.5. Row 2 stays linear and keeps 22.
  EXPECT_EQ(column(s, 2), (std::vector<std::pair<int, double>>{{0, 4.5}, {2, 22}, {3, 6.5}}));
  // A later coefficient insertion above a nonlinear entry moves its position along.
  const int r1 = 1;
  const double v1 = 9;
  ASSERT_EQ(KXmodifyAj(f.model, 2, 1, &r1, &v1), 0);
  EXPECT_EQ(nlp_rows(f.model, 2), (std::vector<int>{0, 3}));
  // Removing a nonlinear entry's coefficient drops it from the pattern.
  ASSERT_EQ(KXdeleteAj(f.model, 2, 1, &rows[0]), 0);
  // A nonlinear entry needs a matrix entry to refer to, so it cannot outlive its coefficient. Row
  // 3 moved one place up in the column and must still be found.
  EXPECT_EQ(nlp_rows(f.model, 2), (std::vector<int>{3}));
  // Deleting row 1 renumbers the nonlinear row 3 to 2.
  ASSERT_EQ(KXdeleteConstraints(f.model, 1, &r1), 0);
  EXPECT_EQ(nlp_rows(f.model, 2), (std::vector<int>{2}));
  const int twice[2] = {1, 1}, down[2] = {2, 1};
  // Rows 1 and 2 both exist in the three rows left, so the two refusals come from the repetition
  // and from the descending order. KXmodifyAj, by contrast, accepts unsorted rows.
  EXPECT_EQ(KXaddNLPAj(f.model, 2, 2, twice, vals), KXERR_INDEX_HAS_DUPLICATES);
  EXPECT_EQ(KXaddNLPAj(f.model, 2, 2, down, vals), 2063);
  // Objective columns: merged in ascending order; a listed column is skipped but its
  // coefficient written.
  const int oc[2] = {1, 5};
  const double ov[2] = {7, 8};
  ASSERT_EQ(KXaddNLPobj(f.model, 2, oc, ov), 0);
  const int oc2[2] = {0, 5};
  ASSERT_EQ(KXaddNLPobj(f.model, 2, oc2, ov), 0);
  int nobj = 0, objCols[8];
  double objCoef[8];
  ASSERT_EQ(KXgetNLPObjectiveData(f.model, &nobj, objCols, objCoef), 0);
  // {1, 5} merged with {0, 5} gives three columns, not four, as 5 is listed once. The coefficients
  // are written to the linear costs, where column 0 goes from 1 to 7.
  ASSERT_EQ(nobj, 3);
  EXPECT_EQ(std::vector<int>(objCols, objCols + 3), (std::vector<int>{0, 1, 5}));
  s = snap(f.model);
  EXPECT_EQ(s.c[5], 8);
  EXPECT_EQ(s.c[0], 7);
  // Deleting column 1 renumbers the objective list.
  ASSERT_EQ(KXdeleteNLPobj(f.model, 1, &oc[0]), 0);
  // KXdeleteNLPobj takes column 1 off the list but not out of the model, so 5 stays 5.
  ASSERT_EQ(KXgetNLPObjectiveData(f.model, &nobj, objCols, objCoef), 0);
  EXPECT_EQ(std::vector<int>(objCols, objCols + nobj), (std::vector<int>{0, 5}));
  const int c0 = 0;
  // This does remove a column: 0 leaves the objective list, 5 becomes 4, and the column with the
  // nonlinear row 2 moves from index 2 to 1.
  ASSERT_EQ(KXdeleteVariables(f.model, 1, &c0), 0);
  ASSERT_EQ(KXgetNLPObjectiveData(f.model, &nobj, objCols, objCoef), 0);
  EXPECT_EQ(std::vector<int>(objCols, objCols + nobj), (std::vector<int>{4}));
  EXPECT_EQ(nlp_rows(f.model, 1), (std::vector<int>{2}));
  // Room in the nonlinear lists changes no entry.
  std::vector<int> want(5, 3);
  // The array holds one count per column, and five of the six columns are left at this point.
  ASSERT_EQ(KXaddEmptySpacesNLPAcolumns(f.model, want.data()), 0);
  EXPECT_EQ(nlp_rows(f.model, 1), (std::vector<int>{2}));
}

}  // namespace

namespace {

// Storage sizes may change at any time but the contents may not, so the whole snapshot, starts
// included, is compared after each request.
TEST(ModelEdit, CapacityRequestsKeepTheData) {
  EnvModel f;
  load_base(f.model);
  const Snapshot before = snap(f.model);
  // With -1 for all sizes the call must succeed and leave everything as it is.
  ASSERT_EQ(KXsetProbAllocSizes(f.model, -1, -1, -1, -1, -1, -1), 0);
  EXPECT_TRUE(snap(f.model) == before);
  ASSERT_EQ(KXsetProbAllocSizes(f.model, 500, 400, -1, 3000, -1, -1), 0);
  EXPECT_TRUE(snap(f.model) == before);
  ASSERT_EQ(KXsetProbAllocSizes(f.model, 1, 1, -1, 1, -1, -1), 0);  // shrink to the data
  EXPECT_TRUE(snap(f.model) == before);
  ASSERT_EQ(KXsetProbNameAllocSizes(f.model, 1000, 1000), 0);
  EXPECT_TRUE(snap(f.model) == before);
  // The model still grows after shrinking.
  const double rhs = 1;
  // Adds an empty row and then an empty column right after the shrink, when storage may have no
  // spare room. The old names are read afterwards to show that they survived the growth.
  ASSERT_EQ(KXaddConstraints(f.model, 1, "L", nullptr, nullptr, nullptr, nullptr, &rhs), 0);
  ASSERT_EQ(KXaddVariables(f.model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            0);
  const Snapshot s = snap(f.model);
  EXPECT_EQ(s.m, 5);
  EXPECT_EQ(s.n, 7);
  EXPECT_EQ(s.cn[3], "x3");
  EXPECT_EQ(s.rn[3], "r3");
}

}  // namespace

// Names given only to columns added later: the earlier columns keep empty names, and
// deleting any of them keeps every other name intact and findable.
TEST(ModelEdit, DeletingColumnsKeepsNamesAddedToAnUnnamedModel) {
  // The model has five columns, three unnamed followed by c3 and c4. del lists the columns to
  // remove and names what must remain, in order.
  struct Case {
    std::vector<int> del;
    std::vector<std::string> names;
  };
  // Indices in del refer to the model before the call: {0, 1, 2} removes the three unnamed columns
  // and leaves c3, c4. Removing them one after another with shifting indices would take c4
  // instead. {3} removes a named column, so c3 must no longer be found.
  const std::vector<Case> cases = {
      {{0}, {"", "", "c3", "c4"}},
      {{1}, {"", "", "c3", "c4"}},
      {{2, 0}, {"", "c3", "c4"}},
      {{3}, {"", "", "", "c4"}},
      {{0, 1, 2}, {"c3", "c4"}},
  };
  for (const Case &k : cases) {
    EnvModel f;
    const double c[3] = {1, 2, 3}, b[1] = {1}, a[3] = {1, 2, 3};
    const int beg[4] = {0, 1, 2, 3}, rows[3] = {0, 0, 0};
    ASSERT_EQ(KXloadLPData(f.model, 1, 3, KX_MIN, 0.0, c, b, "L", 3, beg, nullptr, a, rows,
                           nullptr, nullptr),
              0);
    // Equal starts make both new columns empty, so no values or rows are taken from the arrays
    // passed along.
    const int nbeg[3] = {0, 0, 0};
    char c3[] = "c3", c4[] = "c4";
    char *names[2] = {c3, c4};
    ASSERT_EQ(KXaddVariables(f.model, 2, nullptr, names, nbeg, nullptr, a, rows, c, nullptr,
                             nullptr),
              0);
    ASSERT_EQ(KXdeleteVariables(f.model, static_cast<int>(k.del.size()), k.del.data()), 0);
    const int n = static_cast<int>(k.names.size());
    for (int j = 0; j < n; ++j) {
      // Starts as "?" so that an empty name passes only if the getter really writes an empty
      // string.
      char buf[64] = "?";
      EXPECT_EQ(KXgetVariableNamej(f.model, j, buf), 0);
      EXPECT_EQ(std::string(buf), k.names[j]) << "column " << j << " after deleting " << k.del[0];
    }
    for (const char *name : {"c3", "c4"}) {
      const auto at = std::find(k.names.begin(), k.names.end(), name);
      const bool kept = at != k.names.end();
      // Starts as -2, so the -1 expected for a deleted name shows that the call wrote it.
      int idx = -2;
      EXPECT_EQ(KXgetVariableIndex(f.model, name, &idx), kept ? 0 : 2068) << name;
      EXPECT_EQ(idx, kept ? static_cast<int>(at - k.names.begin()) : -1) << name;
    }
  }
}

// The same for cones: unnamed cones followed by a named one, then a deletion.
TEST(ModelEdit, DeletingConesKeepsNamesAddedToUnnamedCones) {
  EnvModel f;
  // The matrix is empty; the model exists only to supply eight columns, enough for four cones of
  // two without sharing.
  const double c[8] = {0}, b[1] = {1}, a[1] = {1};
  const int beg[9] = {0}, rows[1] = {0};
  ASSERT_EQ(KXloadLPData(f.model, 1, 8, KX_MIN, 0.0, c, b, "L", 0, beg, nullptr, a, rows,
                         nullptr, nullptr),
            0);
  const int cbeg[4] = {0, 2, 4, 6}, ccols[6] = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(KXloadConeData(f.model, 3, "QQQ", cbeg, ccols), 0);
  char kone[] = "kone";
  char *names[1] = {kone};
  const int abeg[2] = {0, 2}, acols[2] = {6, 7};
  ASSERT_EQ(KXaddCones(f.model, 1, "Q", names, abeg, acols), 0);
  // Cone 1 is unnamed and lies before kone, so kone must move from index 3 to 2 with its name,
  // both by index and by lookup.
  const int del[1] = {1};
  ASSERT_EQ(KXdeleteCones(f.model, 1, del), 0);
  const std::vector<std::string> want = {"", "", "kone"};
  for (int k = 0; k < 3; ++k) {
    char buf[64] = "?";
    EXPECT_EQ(KXgetConeNamei(f.model, k, buf), 0);
    EXPECT_EQ(std::string(buf), want[k]) << "cone " << k;
  }
  int idx = -1;
  EXPECT_EQ(KXgetConeIndex(f.model, "kone", &idx), 0);
  EXPECT_EQ(idx, 2);
}

// A new column naming one row twice holds one entry with the sum, as a load does;
// the row query then reports exactly that entry.
TEST(ModelEdit, AddedColumnWithARepeatedRowSumsTheEntries) {
  EnvModel f;
  const double c[1] = {1}, b[2] = {1, 1}, a[3] = {1.5, 2.5, -1};
  const int beg[2] = {0, 0}, rows[3] = {1, 1, 0};
  ASSERT_EQ(KXloadLPData(f.model, 2, 1, KX_MIN, 0.0, c, b, "LL", 0, beg, nullptr, a, rows,
                         nullptr, nullptr),
            0);
  const int nbeg[2] = {0, 3};
  ASSERT_EQ(KXaddVariables(f.model, 1, nullptr, nullptr, nbeg, nullptr, a, rows, c, nullptr,
                           nullptr),
            0);
  const Snapshot s = snap(f.model);
  EXPECT_EQ(s.nz, 2);
  // 1.5 + 2.5 = 4 is held where row 1 first appeared, and row 0 follows with -1. The entries are
  // not sorted by row.
  EXPECT_EQ(column(s, 1), (std::vector<std::pair<int, double>>{{1, 4}, {0, -1}}));
  int cnt = -1, cols[4] = {-1, -1, -1, -1};
  double vals[4] = {0, 0, 0, 0};
  // Row 1 has a single entry, in the new column 1. Had the repeated row been stored twice, the
  // count would be 2 and the first value 1.5.
  ASSERT_EQ(KXgetLPConstraintDatai(f.model, 1, nullptr, nullptr, &cnt, cols, vals), 0);
  EXPECT_EQ(cnt, 1);
  EXPECT_EQ(cols[0], 1);
  EXPECT_EQ(vals[0], 4);
}
