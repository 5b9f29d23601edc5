// Reading MPS files into exactly the model their sections describe: every row and
// bound type, ranges, markers, free rows, quadratic and cone sections, in both forms.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

constexpr double kInf = 1e30;
using Entries = std::vector<std::pair<int, double>>;

// The model of mps_fixed_all.mps and mps_free_all.mps (names without blanks).
void expect_all_features(const Snapshot &s) {
  ASSERT_EQ(0, s.rc);
  // Six rows (FREE1 is dropped), 17 columns, NEWCOL from BOUNDS, five range slacks.
  ASSERT_EQ(6, s.m);
  ASSERT_EQ(23, s.n);
  EXPECT_EQ(24, s.nnz);
  EXPECT_EQ(KX_MAX, s.sense);
  EXPECT_EQ(-10.0, s.objConst);
  EXPECT_EQ("COST", s.obj);
  EXPECT_EQ("RHS", s.rhs);
  EXPECT_EQ("RNG", s.rng);
  EXPECT_EQ("BND", s.bnd);
  EXPECT_EQ((std::vector<std::string>{"LIM1", "LIM2", "EQ1", "EQ2", "LIM3", "EQ3"}), s.rowNames);
  // Ranged rows became equalities; EQ3 with range 0 is not ranged.
  EXPECT_EQ(std::string(6, 'E'), std::string(s.rowTypes.begin(), s.rowTypes.end()));
  EXPECT_EQ((std::vector<double>{8, 1, 3, 4, 2, 1}), s.b);  // the OTHER set is skipped

  EXPECT_EQ("X1", s.colNames[0]);
  EXPECT_EQ("X17", s.colNames[16]);
  EXPECT_EQ("NEWCOL", s.colNames[17]);
  for (int k = 0; k < 5; ++k) EXPECT_EQ("slk0000" + std::to_string(k), s.colNames[18 + k]);

  EXPECT_EQ((std::vector<double>{1, 2, -1, 0, 0, 0.5}), std::vector<double>(s.c.begin(), s.c.begin() + 6));
  for (int j = 6; j < s.n; ++j) EXPECT_EQ(0.0, s.c[j]) << j;
  EXPECT_EQ((Entries{{0, 1}, {1, 2}}), column(s, 0));  // the FREE1 entry is ignored
  EXPECT_EQ((Entries{{2, 1}}), column(s, 1));
  EXPECT_EQ((Entries{{3, 15}}), column(s, 2));         // 1.5D1
  EXPECT_EQ((Entries{{4, 1}}), column(s, 3));
  EXPECT_EQ((Entries{{5, 1}, {0, 3}}), column(s, 4));
  EXPECT_EQ((Entries{{1, 1}}), column(s, 5));          // a row named twice keeps the first
  for (int j = 6; j < 17; ++j) EXPECT_EQ((Entries{{5, double(j + 1)}}), column(s, j));
  EXPECT_TRUE(column(s, 17).empty());
  // Slacks: L +1 [0,4], G -1 [0,3], E with R>0 -1 [0,2], E with R<0 +1 [0,2], L with R=0 +1 [0,0].
  const Entries slackEntries[5] = {{{0, 1}}, {{1, -1}}, {{2, -1}}, {{3, 1}}, {{4, 1}}};
  const double slackUpper[5] = {4, 3, 2, 2, 0};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(slackEntries[k], column(s, 18 + k)) << k;
    EXPECT_EQ(0.0, s.l[18 + k]);
    EXPECT_EQ(slackUpper[k], s.u[18 + k]) << k;
    EXPECT_EQ('C', s.colTypes[18 + k]);
  }

  const std::string types(s.colTypes.begin(), s.colTypes.begin() + 18);
  EXPECT_EQ("CIICCCCCCCCCBIICCC", types);
  const double lower[18] = {0, 0, 0, 0, 0, 0, 0, -2, 3.5, -kInf, -kInf, 0, 0, 2, 0, 0, 0, 0};
  const double upper[18] = {kInf, 1e30, kInf, kInf, kInf, kInf, 4, kInf, 3.5, kInf, kInf, kInf,
                            1, kInf, 3, 5, -4, 7};
  for (int j = 0; j < 18; ++j) {
    EXPECT_EQ(lower[j], s.l[j]) << "lower of " << s.colNames[j];
    EXPECT_EQ(upper[j], s.u[j]) << "upper of " << s.colNames[j];
  }
  ASSERT_EQ(1u, s.setTypes.size());
  EXPECT_EQ(1, s.setTypes[0]);
  EXPECT_EQ((std::vector<int>{3, 4}), s.setMembers[0]);
  EXPECT_EQ((std::vector<int>{15}), s.scCols);
  EXPECT_EQ((std::vector<double>{2}), s.scLower);
  EXPECT_EQ((std::vector<double>{5}), s.scUpper);
  EXPECT_EQ(0, s.qcnnz);
  EXPECT_EQ(0, s.cones);
}

TEST(MpsRead, FixedFormEverySection) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_fixed_all.mps").c_str(), 1));
  Snapshot s = take(em.model);
  // Fixed-form names are whole fields and keep their blanks.
  EXPECT_EQ("ALLFIX  ", s.title);
  EXPECT_EQ("COST    ", s.obj);
  EXPECT_EQ("LIM1    ", s.rowNames[0]);
  EXPECT_EQ("X1      ", s.colNames[0]);
  s.trim_names();
  expect_all_features(s);
  EXPECT_EQ(std::make_pair(0, std::string()), file_error(em.model));
}

TEST(MpsRead, FreeFormEverySection) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_free_all.mps").c_str(), 0));
  Snapshot s = take(em.model);
  EXPECT_EQ("ALLFREE", s.title);
  expect_all_features(s);
  int linearity = -1;
  EXPECT_EQ(0, KXgetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARITY, &linearity));
  EXPECT_EQ(1, linearity);
}

TEST(MpsRead, MarkerConventions) {
  const std::string file =
      "NAME conv\nROWS\n N obj\n L r\nCOLUMNS\n"
      " m1 'MARKER' 'INTORG'\n a r 1\n b r 1\n c r 1\n d r 1\n m2 'MARKER' 'INTEND'\n"
      " s 'MARKER' 'SOSORG'\n e r 1\n f r 1\n s 'MARKER' 'SOSEND'\n"
      " S2 s2 'MARKER' 'SOSORG'\n g r 1\n h r 1\n S2 s2 'MARKER' 'SOSEND'\n"
      "RHS\nBOUNDS\n UP bnd b 7\n BV bnd c\n LO bnd d 0.5\nENDATA\n";
  struct Case {
    int format;
    const char *types;
    double upper[4];
    char plainSetType;
  };
  const Case cases[] = {
      {0, "IIBI", {kInf, 7, 1, kInf}, 3},  // general: integer columns are [0, inf)
      {2, "BIBI", {1, 7, 1, 1}, 1},        // binary default: binary unless a bound names it
  };
  for (const Case &c : cases) {
    EnvModel em;
    ASSERT_EQ(0, read_text(em.model, file, c.format)) << c.format;
    Snapshot s = take(em.model);
    EXPECT_EQ(c.types, std::string(s.colTypes.begin(), s.colTypes.begin() + 4)) << c.format;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(c.upper[j], s.u[j]) << c.format << " col " << j;
    EXPECT_EQ(0.5, s.l[3]);
    EXPECT_EQ("CCCC", std::string(s.colTypes.begin() + 4, s.colTypes.end()));
    ASSERT_EQ(2u, s.setTypes.size());
    EXPECT_EQ(c.plainSetType, s.setTypes[0]) << c.format;
    EXPECT_EQ(2, s.setTypes[1]);
    EXPECT_EQ((std::vector<int>{4, 5}), s.setMembers[0]);
    EXPECT_EQ((std::vector<int>{6, 7}), s.setMembers[1]);
  }
}

TEST(MpsRead, FreeRowsAndObjectiveOrdinal) {
  const std::string file =
      "NAME two\nROWS\n N first\n L r\n N second\nCOLUMNS\n x first 3 second 5\n x r 1\n"
      "RHS\n rhs first 2 second 4\nENDATA\n";
  struct Case {
    int ordinal, keep;
    int rows;
    double cost, objConst;
    const char *obj;
  };
  const Case cases[] = {
      {0, 0, 1, 3, -2, "first"},   // later free rows are dropped with their entries
      {1, 0, 1, 5, -4, "second"},  // the second free row is the objective
      {1, 1, 2, 5, -4, "second"},  // the first one stays as a row of type N
      {0, 1, 2, 3, -2, "first"},
  };
  for (const Case &c : cases) {
    EnvModel em;
    ASSERT_EQ(0, read_text(em.model, file, 0, c.ordinal, c.keep));
    Snapshot s = take(em.model);
    EXPECT_EQ(c.rows, s.m);
    EXPECT_EQ(c.cost, s.c[0]);
    EXPECT_EQ(c.objConst, s.objConst);
    EXPECT_EQ(c.obj, s.obj);
    if (c.rows == 2) {
      EXPECT_EQ('N', s.rowTypes[c.ordinal == 1 ? 0 : 1]);
      EXPECT_EQ(2, s.nnz);
    }
  }
}

TEST(MpsRead, BoundAndNumberDetails) {
  const std::string file =
      "NAME det\nROWS\n N obj\n E r\nCOLUMNS\n a r 1.5D3\n b r 1.5e3\n c r 1\n d r 1\n e r 1\n"
      "RHS\n r 2.5d-1\nBOUNDS\n SC bnd a 0.5\n SC bnd b 0\n LI bnd c 3\n UI bnd d -2.5\n"
      " LI BND e 1\n XX bnd f 3\nENDATA\n";
  EnvModel em;
  ASSERT_EQ(0, read_text(em.model, file, 0));
  Snapshot s = take(em.model);
  EXPECT_EQ(1500.0, s.coef[0]);
  EXPECT_EQ(1500.0, s.coef[1]);
  EXPECT_EQ(0.25, s.b[0]);                 // a nameless RHS line
  EXPECT_EQ((std::vector<int>{0}), s.scCols);
  EXPECT_EQ((std::vector<double>{0.5}), s.scLower);  // starts at min(value, 1)
  EXPECT_EQ(0.0, s.l[1]);                  // SC 0 fixes the column at 0
  EXPECT_EQ(0.0, s.u[1]);
  EXPECT_EQ(3.0, s.l[2]);                  // an integral LI value is kept
  EXPECT_EQ(-2.0, s.u[3]);                 // UI rounds up
  EXPECT_EQ("CCIIC", std::string(s.colTypes.begin(), s.colTypes.begin() + 5));
  EXPECT_EQ(0.0, s.l[4]);                  // another bound set is skipped
  ASSERT_EQ(6, s.n);                       // an unknown bound type still adds its column
  EXPECT_EQ("f", s.colNames[5]);
  EXPECT_EQ(kInf, s.u[5]);
}

TEST(MpsRead, QuadraticSections) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_quad.mps").c_str(), 0));
  Snapshot s = take(em.model);
  ASSERT_EQ(2, s.m);  // the free row "spare" is dropped, with its terms
  ASSERT_EQ(4, s.n);
  EXPECT_EQ("w", s.colNames[3]);
  // Objective first; the smaller column first; (x,z,3) and (z,x,5) are one term of 4.
  EXPECT_EQ((std::vector<int>{-1, -1, -1, 1, 1}), s.qrows);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 3}), s.qc1);
  EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 3}), s.qc2);
  EXPECT_EQ((std::vector<double>{2, -1, 4, 4, 1}), s.qv);
  int nnz = 0;
  std::vector<int> c1(5), c2(5);
  std::vector<double> v(5);
  ASSERT_EQ(0, KXgetQCDatai(em.model, 1, &nnz, c1.data(), c2.data(), v.data()));
  EXPECT_EQ(2, nnz);
  int convex = -1;
  EXPECT_EQ(0, KXgetModelIntParameter(em.model, KX_IPARAM_NLP_CONVEX, &convex));
  EXPECT_EQ(1, convex);
  EXPECT_EQ(10.0, s.u[0]);
}

TEST(MpsRead, ConeSections) {
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("mps_cone.mps").c_str(), 0));
  Snapshot s = take(em.model);
  ASSERT_EQ(6, s.n);
  EXPECT_EQ("w", s.colNames[5]);
  ASSERT_EQ(2, s.cones);
  EXPECT_EQ(6, s.conennz);
  EXPECT_EQ((std::vector<std::string>{"k1", "k2"}), s.coneNames);
  EXPECT_EQ((std::vector<char>{'Q', 'R'}), s.coneTypes);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), s.coneMembers[0]);
  EXPECT_EQ((std::vector<int>{3, 4, 5}), s.coneMembers[1]);
  EXPECT_EQ(-kInf, s.l[1]);
}

TEST(MpsRead, LinesOfAnyLength) {
  // A fixed-form line may run on past its last field; comments may be of any length,
  // also longer than one read block; CR LF endings and a last line without its line
  // feed are read as usual.
  std::string file = "NAME          LONG\r\nROWS\r\n N  OBJ\r\n L  R1\r\nCOLUMNS\r\n";
  file += "    X         OBJ                  1   R1                   2" + std::string(400, ' ') +
          "tail beyond every field\r\n";
  file += "*" + std::string(600000, 'c') + "\n";
  file += "RHS\n    RHS       R1                   4\nENDATA";
  EnvModel em;
  ASSERT_EQ(0, read_text(em.model, file, 1));
  Snapshot s = take(em.model);
  EXPECT_EQ(1, s.m);
  EXPECT_EQ(1.0, s.c[0]);
  EXPECT_EQ(2.0, s.coef[0]);
  EXPECT_EQ(4.0, s.b[0]);

  // In the free form a long line counts only when what lies past the line record is blank.
  std::string freeFile = "NAME f\nROWS\n N obj\n L r\nCOLUMNS\n x\tobj 1 r 2" +
                         std::string(300, ' ') + "\nRHS\nENDATA\n";
  EnvModel em2;
  EXPECT_EQ(0, read_text(em2.model, freeFile, 0));
}

TEST(MpsRead, NetlibAfiroPublishedSize) {
  // Netlib lists afiro with 28 rows and 88 nonzeros, both counting the objective.
  EnvModel em;
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
  Snapshot s = take(em.model);
  int costs = 0;
  for (double c : s.c) costs += c != 0.0;
  EXPECT_EQ(28, s.m + 1);
  EXPECT_EQ(32, s.n);
  EXPECT_EQ(88, s.nnz + costs);
  EXPECT_EQ("AFIRO   ", s.title);
}

TEST(MpsRead, RefusedCalls) {
  EnvModel em;
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXreadMPSFile(nullptr, "x.mps", 0));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXreadMPSFile(em.model, nullptr, 0));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, KXreadMPSFile(em.model, "/nonexistent/x.mps", 0));
  ASSERT_EQ(0, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
  EXPECT_EQ(KXERR_MODEL_ALREADY_LOADED, KXreadMPSFile(em.model, data_path("afiro.mps").c_str(), 1));
}

}  // namespace
