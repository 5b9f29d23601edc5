// MIP undo records: what postsolve makes of each record, the record writers, and the
// forward map of a point followed by postsolve on random stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "presolve/mip/mip_presolve.h"

namespace {

// A record over n loaded columns with its own stacks.
struct Rec {
  PresolveRecord r{};
  explicit Rec(int n, int nReduced = -1) {
    EXPECT_EQ(pre_record_init(&r, 4), 1);
    r.nCols = n;
    r.nReducedCols = nReduced < 0 ? n : nReduced;
  }
  ~Rec() { pre_record_free(&r); }
  void ints(std::initializer_list<int> v) {
    int *p = pre_stack_push_ints(&r, static_cast<int>(v.size()));
    for (int x : v) *p++ = x;
  }
  void reals(std::initializer_list<double> v) {
    double *p = pre_stack_push_reals(&r, static_cast<int>(v.size()));
    for (double x : v) *p++ = x;
  }
  std::vector<double> post(std::vector<double> x, int *err = nullptr) {
    int e = -1;
    mpre_postsolve_mip(&r, nullptr, x.data(), nullptr, &e);
    if (err) *err = e;
    return x;
  }
};

}  // namespace

// Column from a row (5): x2 = (b - 1 * x0) / 1 clamped, rounded by the flag.
TEST(MipUndo, ColumnFromRowRoundingFlag) {
  struct Case {
    int flag;
    double b, want;
  };
  // x0 = 0 so the computed value is b.
  const Case cases[] = {{-1, 0.4, 1.0}, {1, 0.4, 0.0}, {0, 0.4, 0.4}, {-1, 0.9999995, 0.9999995},
                        {0, 7.0, 5.0}, {0, -3.0, -1.0}};
  for (const Case &c : cases) {
    Rec rec(3);
    rec.ints({0, 1, c.flag, 2, MIP_UNDO_FROM_ROW});
    rec.reals({1.0, 1.0, c.b, -1.0, 5.0});
    int err = -1;
    const std::vector<double> x = rec.post({0.0, 9.0, 9.0}, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x[2], c.want, 1e-12) << c.flag << " " << c.b;
  }
}

TEST(MipUndo, AggregateEqualSplitMinimum) {
  {  // 8: x_j = x_u + x_w, w in [0, 5], u in [0, 10], x_j = 12 -> u 7, w 5.
    Rec rec(3);
    rec.ints({1, 0, 2, MIP_UNDO_AGGREGATE});
    rec.reals({0, 5, 0, 10, 1.0});
    const std::vector<double> x = rec.post({-1, -1, 12});
    EXPECT_EQ(x[0], 7.0);
    EXPECT_EQ(x[1], 5.0);
  }
  {  // 13: c >= 0 complement, c < 0 copy.
    Rec rec(3);
    rec.ints({0, 1, MIP_UNDO_EQUAL});
    rec.ints({0, ~2, MIP_UNDO_EQUAL});
    const std::vector<double> x = rec.post({0.25, -1, -1});
    EXPECT_EQ(x[2], 0.25);
    EXPECT_EQ(x[1], 0.75);
  }
  {  // 15: literals {2, ~3}, x2 = 0.3, x3 = 0.6 -> min(1, 0.7, 0.6) = 0.6.
    Rec rec(5);
    rec.ints({2, ~3, 2, 0, MIP_UNDO_MIN_LITERALS});
    rec.ints({2, ~3, 2, ~1, MIP_UNDO_MIN_LITERALS});
    const std::vector<double> x = rec.post({-1, -1, 0.3, 0.6, 0});
    EXPECT_NEAR(x[1], 0.4, 1e-12);  // the complemented target, written first
    EXPECT_NEAR(x[0], 0.6, 1e-12);
  }
  {  // 14: two pairs, R = 1.5 on literal of column 0, V = 7 on column 2; weights 1, 2,
     // caps 4, 10: literals 1 and 0.5, columns 4 and 6.
    Rec rec(4);
    // Pair 1 first (column 3, literal +2 = column 1), then pair 0 (column 2, literal +1).
    rec.ints({3, 2, 2, 1, 2, MIP_UNDO_SPLIT});
    rec.reals({2, 10, 1, 4});
    const std::vector<double> x = rec.post({1.5, -1, 7, -1});
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 0.5);
    EXPECT_EQ(x[2], 4.0);
    EXPECT_EQ(x[3], 6.0);
  }
}

TEST(MipUndo, InvalidCodeStopsWithInternalError) {
  for (int code : {12, 1, 16, 0}) {
    Rec rec(2);
    rec.ints({0, MIP_UNDO_FIX_INT});  // never reached: below the bad record
    rec.ints({1, 5, 0, MIP_UNDO_FIX_INT});
    rec.ints({code});
    int err = 0;
    const std::vector<double> x = rec.post({-1, -1}, &err);
    EXPECT_EQ(err, KXERR_INTERNAL_ERROR) << code;
    EXPECT_EQ(x[0], -1.0);
  }
  // The records above a bad one are applied before it is met.
  Rec rec(2);
  rec.ints({12});
  rec.ints({7, 1, MIP_UNDO_FIX_INT});
  int err = 0;
  const std::vector<double> x = rec.post({-1, -1}, &err);
  EXPECT_EQ(err, KXERR_INTERNAL_ERROR);
  EXPECT_EQ(x[1], 7.0);
}

TEST(MipUndo, WritersPushTheDocumentedLayouts) {
  Rec rec(4);
  std::vector<unsigned> touched(4, 0u);
  rec.r.touchedCols = touched.data();
  ASSERT_EQ(pre_push_fix_int(&rec.r, 2, 5), 1);
  ASSERT_EQ(pre_push_fix_real(&rec.r, 1, 3e9), 1);
  MipPresolveCtx ctx;
  ASSERT_EQ(pre_push_complement(&ctx, &rec.r, 0, 3), 1);
  std::vector<MpreEntry> entries = {{0, 2.0}, {1, 0.0}, {3, -1.0}};
  const double lo[4] = {0, 0, 0, -4}, hi[4] = {1, 1, 1, 4};
  ASSERT_EQ(pre_push_from_row(&ctx, &rec.r, lo, hi, 6.0, entries, 3, -1.0, 0), 1);
  const std::vector<int> ints(rec.r.intStack, rec.r.intStack + rec.r.intTop);
  EXPECT_EQ(ints, (std::vector<int>{5, 2, 4, 1, 3, 3, 0, 13, 0, 1, 0, 3, 5}));
  const std::vector<double> reals(rec.r.realStack, rec.r.realStack + rec.r.realTop);
  EXPECT_EQ(reals, (std::vector<double>{3e9, 2.0, -1.0, 6.0, -4.0, 4.0}));
  EXPECT_EQ(touched, (std::vector<unsigned>{64u, 64u, 64u, 64u}));
  rec.r.touchedCols = nullptr;
  // Undone from the top: x3 = (6 - 2 x0) / -1 = -4 with x0 = 1, then x0 = 1 - x3.
  std::vector<double> x = {1, 0, 0, 0};
  int err = -1;
  mpre_postsolve_mip(&rec.r, nullptr, x.data(), nullptr, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(x[3], -4.0);
  EXPECT_EQ(x[0], 5.0);
  EXPECT_EQ(x[2], 5.0);
  EXPECT_EQ(x[1], 3e9);
}

// A random stack of fixings, shifts, scalings and a column map: the forward map of a
// point that agrees with the fixings, then postsolve, gives the point back.
TEST(MipUndo, ForwardMapThenPostsolveRoundTrips) {
  std::mt19937 gen(20261218);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 3 + static_cast<int>(gen() % 8);
    std::uniform_real_distribution<double> val(-5.0, 5.0);
    std::vector<double> x(n);
    for (double &v : x) v = std::round(val(gen) * 4) / 4;
    std::vector<char> fixed(n, 0), moved(n, 0);
    std::vector<double> t = x;  // each column's value in the space the records reach
    Rec rec(n);
    for (int k = 0, cnt = static_cast<int>(gen() % 12); k < cnt; ++k) {
      const int j = static_cast<int>(gen() % n);
      if (fixed[j]) continue;
      switch (gen() % 5) {
        case 0:
          ASSERT_EQ(pre_push_fix_real(&rec.r, j, t[j]), 1);
          fixed[j] = 1;
          break;
        case 1:
          if (moved[j]) continue;
          x[j] = t[j] = std::round(x[j]);
          ASSERT_EQ(pre_push_fix_int(&rec.r, j, static_cast<int>(x[j])), 1);
          fixed[j] = 1;
          break;
        case 2: {
          const double d = val(gen);
          ASSERT_EQ(pre_push_shift(j, d, &rec.r, nullptr), 1);
          t[j] -= d;
          moved[j] = 1;
          break;
        }
        case 3: {
          const double d = val(gen), sc = gen() % 2 ? 2.0 : -0.5;
          ASSERT_EQ(pre_push_scale_shift(&rec.r, j, d, sc), 1);
          t[j] = (t[j] - d) / sc;
          moved[j] = 1;
          break;
        }
        default: {
          const double sc = gen() % 2 ? 4.0 : -2.0;
          ASSERT_EQ(pre_push_scale(&rec.r, j, sc), 1);
          t[j] /= sc;
          moved[j] = 1;
          break;
        }
      }
    }
    std::vector<int> map;
    for (int j = 0; j < n; ++j)
      if (!fixed[j]) map.push_back(j);
    const int nr = static_cast<int>(map.size());
    int *ip = pre_stack_push_ints(&rec.r, nr + 2);
    ASSERT_NE(ip, nullptr);
    for (int k = 0; k < nr; ++k) ip[k] = map[k];
    ip[nr] = nr;
    ip[nr + 1] = MIP_UNDO_COLMAP;
    rec.r.nReducedCols = nr;
    std::vector<double> y(nr + 1), work(n + 1);
    std::vector<int> pos((rec.r.intTop + 2) / 2);
    ASSERT_EQ(mpre_map_point_forward(&rec.r, y.data(), x.data(), pos.data(),
                                     static_cast<int>(pos.size()), work.data()),
              1);
    std::vector<double> back(n, 123.0);
    int err = -1;
    mpre_postsolve_mip(&rec.r, nullptr, back.data(), y.data(), &err);
    EXPECT_EQ(err, 0);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(back[j], x[j], 1e-9) << trial << " " << j;
  }
}

TEST(MipUndo, ForwardMapEdgeCases) {
  {  // empty stack: the first reduced-count values
    Rec rec(3, 2);
    double y[2] = {0, 0}, w[3];
    int pos[1];
    const double in[3] = {4, 5, 6};
    EXPECT_EQ(mpre_map_point_forward(&rec.r, y, in, pos, 1, w), 1);
    EXPECT_EQ(y[0], 4.0);
    EXPECT_EQ(y[1], 5.0);
  }
  {  // as many records as the list holds: not mapped
    Rec rec(2);
    rec.ints({0, MIP_UNDO_SHIFT});
    rec.reals({1.0});
    double y[2] = {-7, -7}, w[2];
    int pos[1];
    const double in[2] = {4, 5};
    EXPECT_EQ(mpre_map_point_forward(&rec.r, y, in, pos, 1, w), 0);
    EXPECT_EQ(y[0], -7.0);
  }
  {  // a bad type word: the fault lines and no map
    Rec rec(2);
    rec.ints({12});
    double y[2] = {-7, -7}, w[2];
    int pos[4];
    const double in[2] = {4, 5};
    testing::internal::CaptureStdout();
    EXPECT_EQ(mpre_map_point_forward(&rec.r, y, in, pos, 4, w), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("fault in mippre stack stack_num=12 ostack_num=-1"), std::string::npos);
    EXPECT_EQ(y[0], -7.0);
  }
}
