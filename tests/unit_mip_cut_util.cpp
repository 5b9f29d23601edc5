// Shared cut routines: lattice rounding of objective values, the index heapsort, the
// comparators, and the "cuts added" report with its sum into the MIP solution.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mip/cuts/cut_util.h"
#include "mip/cuts/workspace.h"
#include "model/model.h"
#include "model/solution.h"

TEST(UnitMipCutUtil, LatticeRounding) {
  struct Case {
    double a, b, c, floor, ceil;
  };
  // Values reachable as a*i + b*j with nonnegative integers i and j. For 3 and 5 these are 0, 3,
  // 5, 6, 8, ..., so 7 rounds down to 6 and up to 8. A negative step, a negative value or two zero
  // steps gives the value back unchanged.
  const Case cases[] = {
      {3, 5, 13, 13, 13}, {3, 5, 7, 6, 8},        {3, 5, 1, 0, 3},
      {0, 4, 9, 8, 12},   {1, 1, 20000, 20000, 20000}, {-1, 5, 7, 7, 7},
      {3, 5, -2, -2, -2}, {0, 0, 4, 4, 4},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(c.floor, cut_lattice_floor2(c.a, c.b, c.c)) << c.a << " " << c.b << " " << c.c;
    EXPECT_DOUBLE_EQ(c.ceil, cut_lattice_ceil2(c.a, c.b, c.c)) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(UnitMipCutUtil, HeapsortAndComparators) {
  const double key[6] = {5, -1, 3, 3, 10, 0};
  std::vector<int> idx = {0, 1, 2, 3, 4, 5};
  cut_heapsort_by_key(6, 0, idx.data(), key);
  // Only idx is permuted, so the order is read through it. The equal keys at 2 and 3 may land
  // either way.
  for (int k = 1; k < 6; ++k) EXPECT_LE(key[idx[k - 1]], key[idx[k]]);

  int lits[4] = {~3, 1, 3, ~0};
  std::qsort(lits, 4, sizeof(int), cut_cmp_literal);
  EXPECT_EQ(~0, lits[0]);
  EXPECT_EQ(1, lits[1]);
  // 3 and ~3 name the same variable and qsort is not stable, so either may come first.
  EXPECT_EQ(3, lits[2] < 0 ? ~lits[2] : lits[2]);

  struct Neg {
    int key;
    double v;
  } neg[3] = {{2, 1.0}, {-1, 5.0}, {-3, 2.0}};
  std::qsort(neg, 3, sizeof(Neg), cut_cmp_negkey_dval);
  EXPECT_EQ(-3, neg[0].key);
  EXPECT_EQ(-1, neg[1].key);
  EXPECT_EQ(2, neg[2].key);

  struct Row {
    int row;
    // Row 0 has the largest b but comes last, because 0.1 misses the threshold. Rows 1 and 2 tie
    // on b, so 0.5 beats 0.3.
    float a, b, c;
  } rows[3] = {{0, 0.1f, 9.0f, 0.0f}, {1, 0.5f, 1.0f, 0.0f}, {2, 0.3f, 1.0f, -4.0f}};
  std::qsort(rows, 3, sizeof(Row), cut_cmp_row_scores);
  EXPECT_EQ(1, rows[0].row) << "a > 0.2 first, then descending b, then descending a";
  EXPECT_EQ(2, rows[1].row);
  EXPECT_EQ(0, rows[2].row);
}

namespace {
struct Sink {
  std::vector<std::string> lines;
  static void log(KXmodel, const char *line, void *self) {
    // The string copies the text, so nothing depends on the lifetime of line.
    static_cast<Sink *>(self)->lines.emplace_back(line);
  }
};
}  // namespace

TEST(UnitMipCutUtil, ReportAndAccumulation) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  Sink sink;
  KXsetModelLogfunc(m, Sink::log, &sink);
  CutStats st = {};
  cut_stats_report(&st, m);
  EXPECT_TRUE(sink.lines.empty()) << "all counters 0: nothing";

  st.count[12] = 2;  // clique
  st.count[14] = 1;  // plant location
  cut_stats_report(&st, m);
  ASSERT_EQ(2u, sink.lines.size()) << "no blank lines around clique and plant-location lines";
  EXPECT_EQ("\n Clique cuts added          :2", sink.lines[0]);

  sink.lines.clear();
  // Clears the clique and plant-location counts, which would otherwise add lines to the second
  // report.
  st = CutStats();
  st.count[4] = 1;
  st.count[5] = 2;
  st.count[20] = 3;
  st.count[21] = 4;
  st.count[7] = 5;
  cut_stats_report(&st, m);
  // Slots 4 and 5 give 1 + 2 = 3, and slots 20 and 21 give 3 + 4 = 7.
  const std::vector<std::string> want = {"\n", "\n Flow cuts added            :3",
                                         "\n Flow cuts added            :7 (basis)",
                                         "\n Gomory cuts added          :5", "\n"};
  EXPECT_EQ(want, sink.lines);

  ASSERT_EQ(0, mdl_init_mip_solution(m));
  cut_stats_to_mip_solution(&st, m);
  // The second call shows that counts are added, not overwritten.
  cut_stats_to_mip_solution(&st, m);
  EXPECT_EQ(2 * 10, m->pMipSolution->anCutCount[4]) << "flow covers of both kinds";
  // The 5 counted in stats slot 7 arrives in solution slot 5.
  EXPECT_EQ(2 * 5, m->pMipSolution->anCutCount[5]);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}
