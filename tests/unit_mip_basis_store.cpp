// The compact basis store of the tree search: dense and list forms (both list kinds
// and the nonbasic-at-upper flag), rows added after packing, free and superbasic
// columns, slot reuse, growth and the faults of a too short run or a miscounted
// basis; node bases stored from a solved working model, shared by reference count and
// freed only after their last node.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "mip/tree/basis_store.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

const int B = KX_BASTYPE_BAS, LO = KX_BASTYPE_ATLO, UP = KX_BASTYPE_ATUP, FR = KX_BASTYPE_FNUL,
          SB = KX_BASTYPE_SBAS;

struct Store {
  BnbBasisStore s = BnbBasisStore();
  Store(int slots, int cols, int rows, int extra) {
    EXPECT_EQ(node_basis_store_init(&s, slots, cols, rows, extra), 0);
  }
  ~Store() { node_basis_store_free(&s); }
  int run_word(int slot, int w) const { return s.list_data[s.slot_table[2 * slot] + w]; }
};

// A basis of cols columns and rows rows: rows basic variables (the first basic
// columns, then row slacks), the other columns by pattern.
struct Basis {
  std::vector<int> cs, rs;
  Basis(int cols, int rows, int basicCols, const std::vector<int> &pattern) : cs(cols), rs(rows, LO) {
    for (int j = 0; j < cols; ++j) cs[j] = j < basicCols ? j : pattern[j % pattern.size()];
    for (int i = 0; i < rows - basicCols; ++i) rs[i] = basicCols + i;
  }
  int count(int st) const {
    int k = 0;
    for (int v : cs) k += v == st;
    return k;
  }
};

bool is_basic(int v) { return v >= 0; }

// Each unpacked status agrees with the packed one: basic stays basic, nonbasic keeps its
// kind (rows come back at -1, free columns at -3 without a model).
void expect_same(const Basis &b, const std::vector<int> &cs, const std::vector<int> &rs) {
  for (size_t j = 0; j < b.cs.size(); ++j) {
    if (is_basic(b.cs[j])) {
      EXPECT_GE(cs[j], 0) << j;
    } else {
      EXPECT_EQ(cs[j], b.cs[j] == SB ? FR : b.cs[j]) << j;
    }
  }
  for (size_t i = 0; i < b.rs.size(); ++i) EXPECT_EQ(is_basic(rs[i]), is_basic(b.rs[i])) << i;
}

}  // namespace

TEST(MipBasisStore, FormsRoundTripWithRowsAddedLater) {
  struct Case {
    const char *name;
    int cols, rows, mode, kind, upperFlag;
  } cases[] = {
      {"dense", 8, 4, 1, 0, 0},
      {"list of basic variables, lower bounds listed", 400, 10, 0, 0, 0},
      {"list of basic variables, upper bounds listed", 400, 10, 0, 0, 1},
      {"list of nonbasic variables", 10, 400, 0, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Store st(4, c.cols, c.rows, 0);
    ASSERT_EQ(st.s.mode, c.mode);
    if (c.mode == 0) {
      ASSERT_EQ(st.s.list_kind, c.kind);
    }
    const int basicCols = std::min(c.cols, c.rows) / 2;
    Basis b(c.cols, c.rows, basicCols, {LO, UP, UP, FR, SB});
    int n = c.cols + 2;
    if (c.mode == 0 && c.kind == 0)
      n = c.rows + 2 + (c.upperFlag ? b.count(UP) : b.count(LO)) + b.count(FR) + b.count(SB);
    const int slot = node_basis_slot_alloc(&st.s, n, 1);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(node_basis_pack(&st.s, slot, b.cs.data(), b.rs.data(), c.rows, c.cols, n, c.upperFlag), 0);
    if (c.mode == 0) {
      // A list of nonbasic variables ignores the flag.
      EXPECT_EQ(st.run_word(slot, 0), c.kind == 0 && c.upperFlag ? -n : n);
    }
    // Three rows more than were packed: they come back basic.
    std::vector<int> cs(c.cols), rs(c.rows + 3);
    int stored = -1, basic = 0;
    EXPECT_TRUE(node_basis_unpack(&st.s, slot, cs.data(), rs.data(), c.rows + 3, c.cols, &stored, nullptr, &basic));
    EXPECT_EQ(stored, c.rows);
    EXPECT_EQ(basic, c.rows + 3);
    expect_same(b, cs, std::vector<int>(rs.begin(), rs.begin() + c.rows));
    for (int i = c.rows; i < c.rows + 3; ++i) EXPECT_GE(rs[i], 0);
    // A list of basic variables gives each its basis position.
    if (c.mode == 0 && c.kind == 0) {
      for (int j = 0; j < basicCols; ++j) EXPECT_EQ(cs[j], j);
    }
  }
}

TEST(MipBasisStore, FreeColumnComesBackFreeAndBoundedOneSuperbasic) {
  MipWork t;
  kxtest::DenseLp lp = miptest::two_rows();
  lp.l = {-1e30, 0};
  lp.u = {1e30, 5};
  ASSERT_EQ(t.load(lp, ""), 0);
  for (int cols : {2, 400}) {  // dense, then a list of basic variables
    SCOPED_TRACE(cols);
    Store st(2, cols, 10, 0);
    std::vector<int> cs(cols, LO), rs(10);
    for (int i = 0; i < 10; ++i) rs[i] = i;
    cs[0] = FR;
    cs[1] = SB;
    const int n = cols == 2 ? 0 : 10 + 2 + 2;  // the columns at upper bound (none) listed
    const int slot = node_basis_slot_alloc(&st.s, n, 1);
    ASSERT_GE(node_basis_pack(&st.s, slot, cs.data(), rs.data(), 10, cols, n, 1), 0);
    std::vector<int> oc(cols), orows(10);
    int stored = 0;
    ASSERT_TRUE(node_basis_unpack(&st.s, slot, oc.data(), orows.data(), 10, cols, &stored, t.m));
    EXPECT_EQ(oc[0], FR);  // both bounds of column 0 infinite
    EXPECT_EQ(oc[1], SB);  // column 1 bounded
    ASSERT_TRUE(node_basis_unpack(&st.s, slot, oc.data(), orows.data(), 10, cols, &stored, nullptr));
    EXPECT_EQ(oc[1], FR);  // no model: free at zero
  }
}

TEST(MipBasisStore, ShortRunsMiscountedBasesAndOversizedStoresAreRefused) {
  Store list(2, 400, 10, 0);
  Basis b(400, 10, 5, {LO, UP});
  const int n = 10 + 2 + b.count(LO);
  const int slot = node_basis_slot_alloc(&list.s, n - 1, 1);
  EXPECT_EQ(node_basis_pack(&list.s, slot, b.cs.data(), b.rs.data(), 10, 400, n, 0), KXERR_INTERNAL_ERROR);
  const int slot2 = node_basis_slot_alloc(&list.s, n + 5, 1);
  // A run length that does not match the basis, and a basis with a basic variable too few.
  EXPECT_EQ(node_basis_pack(&list.s, slot2, b.cs.data(), b.rs.data(), 10, 400, n + 5, 0), KXERR_INTERNAL_ERROR);
  Basis few = b;
  few.rs[0] = LO;
  EXPECT_EQ(node_basis_pack(&list.s, slot2, few.cs.data(), few.rs.data(), 10, 400, n, 0), KXERR_INTERNAL_ERROR);
  // A dense basis with more rows than the row capacity, and one with too few basic entries.
  Store dense(2, 8, 4, 0);
  Basis d(8, 4, 2, {LO});
  const int ds = node_basis_slot_alloc(&dense.s, 0, 1);
  std::vector<int> rows5 = d.rs;
  rows5.push_back(LO);
  EXPECT_EQ(node_basis_pack(&dense.s, ds, d.cs.data(), rows5.data(), 5, 8, 0, 0), KXERR_INTERNAL_ERROR);
  Basis dfew = d;
  dfew.rs[0] = LO;
  EXPECT_EQ(node_basis_pack(&dense.s, ds, dfew.cs.data(), dfew.rs.data(), 4, 8, 0, 0), 1);
  std::vector<int> cs(8), rs(4);
  int stored = 0, basic = 0;
  EXPECT_FALSE(node_basis_unpack(&dense.s, ds, cs.data(), rs.data(), 4, 8, &stored, nullptr, &basic));
  EXPECT_EQ(basic, 3);
  // Sizes beyond the i32 range: set-up fails, growth gives no slot.
  BnbBasisStore huge = BnbBasisStore();
  EXPECT_EQ(node_basis_store_init(&huge, 100000, INT_MAX / 2, 10, 0), KXERR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(huge.dense_bytes, nullptr);
  Store grow(1, 8, 4, 0);
  grow.s.dense_capacity = grow.s.dense_used = INT_MAX / grow.s.stride;
  EXPECT_EQ(node_basis_slot_alloc(&grow.s, 0, 1), -1);
  grow.s.dense_capacity = grow.s.dense_used = 1;
}

TEST(MipBasisStore, SlotsAreReusedByBestFitCompactedAndGrown) {
  // Dense: the free stack first, then new slots, then growth by the given step.
  Store d(2, 8, 4, 0);
  const int a = node_basis_slot_alloc(&d.s, 0, 0), b = node_basis_slot_alloc(&d.s, 0, 0);
  EXPECT_EQ(node_basis_slot_alloc(&d.s, 0, 0), -1);
  node_basis_slot_free(&d.s, a);
  node_basis_slot_free(&d.s, a);  // a second release changes nothing
  EXPECT_EQ(d.s.dense_free_count, 1);
  EXPECT_EQ(node_basis_slot_alloc(&d.s, 0, 0), a);
  EXPECT_GE(node_basis_slot_alloc(&d.s, 0, 41), 0);
  EXPECT_EQ(d.s.dense_capacity, 43);
  EXPECT_NE(a, b);
  // List: best fit among released runs, then compaction once enough was released.
  Store l(4, 400, 10, 0);
  Basis bs(400, 10, 5, {LO, UP});
  auto packed = [&](int extra) {
    const int n = 10 + 2 + bs.count(LO);
    const int s = node_basis_slot_alloc(&l.s, n + extra, 1);
    EXPECT_EQ(node_basis_pack(&l.s, s, bs.cs.data(), bs.rs.data(), 10, 400, n, 0), 0);
    return s;
  };
  std::vector<int> slots;
  for (int k = 0; k < 14; ++k) slots.push_back(packed(k * 10));
  node_basis_slot_free(&l.s, slots[5]);
  node_basis_slot_free(&l.s, slots[9]);
  node_basis_slot_free(&l.s, slots[3]);
  EXPECT_EQ(node_basis_slot_alloc(&l.s, 10 + 2 + bs.count(LO) + 45, 1), slots[5]);  // smallest fit
  EXPECT_EQ(node_basis_pack(&l.s, slots[5], bs.cs.data(), bs.rs.data(), 10, 400, 12 + bs.count(LO), 0), 0);
  EXPECT_EQ(packed(0), slots[3]);  // the two released runs are reused as they are
  EXPECT_EQ(packed(0), slots[9]);
  while (l.s.list_used < l.s.list_capacity) slots.push_back(packed(0));
  // Every slot is in use and more than ten were released: the next run that fits no
  // released one makes the live runs contiguous.
  std::vector<int> kept = {slots[1], slots[5], slots[7], slots.back()};
  for (int s : slots)
    if (std::find(kept.begin(), kept.end(), s) == kept.end()) node_basis_slot_free(&l.s, s);
  ASSERT_GT(l.s.list_free_count, 10);
  const int big = 12 + bs.count(LO) + 500;
  EXPECT_GE(node_basis_slot_alloc(&l.s, big, 1), 0);
  EXPECT_EQ(l.s.freed_ints, 0);
  int live = 0;
  for (int s : kept) live += std::abs(l.run_word(s, 0));
  EXPECT_EQ(l.s.list_ints_used, live + big);
  for (int s : kept) {
    std::vector<int> cs(400), rs(10);
    int stored = 0;
    ASSERT_TRUE(node_basis_unpack(&l.s, s, cs.data(), rs.data(), 10, 400, &stored, nullptr));
    expect_same(bs, cs, rs);
  }
}

namespace {

// 400 columns in [0, 1] and ten rows that never bind: every column ends at one bound.
kxtest::DenseLp wide(int sense) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c.assign(400, 1.0);
  lp.a.assign(10, std::vector<double>(400, 0.0));
  for (int i = 0; i < 10; ++i)
    for (int j = i * 40; j < i * 40 + 40; ++j) lp.a[i][j] = 1.0;
  lp.b.assign(10, 100.0);
  lp.types = std::string(10, 'L');
  lp.l.assign(400, 0.0);
  lp.u.assign(400, 1.0);
  return lp;
}

}  // namespace

TEST(MipBasisStore, NodeBasesListTheShorterBoundAndFreeAfterTheLastNode) {
  for (int sense : {KX_MAX, KX_MIN}) {
    SCOPED_TRACE(sense);
    MipWork t;
    ASSERT_EQ(t.load(wide(sense), std::string(400, 'I')), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_EQ(bnb_tree_start(t.ctx, 0), 0);
    BnbContext &c = *t.ctx;
    ASSERT_EQ(c.basis_store.mode, 0);
    int st = 0, bv = 0;
    bnb_solve_relaxation(&c, &st, -1.0, -1, 2, c.fwork, 0, &bv, 1, -1e30, 1, 0);
    ASSERT_TRUE(st == 1 || st == 2) << st;
    const int root = c.root_node;
    const int slot = bnb_store_node_basis(&c, root, c.iwork);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(c.node_pool.nodes[root].basis_slot, slot);
    // Maximising leaves the columns at their upper bounds: the lower ones are listed.
    const int w0 = c.basis_store.list_data[c.basis_store.slot_table[2 * slot]];
    if (sense == KX_MAX) {
      EXPECT_GT(w0, 0);
    } else {
      EXPECT_LT(w0, 0);
    }
    EXPECT_EQ(std::abs(w0), 10 + 2);
    // Two children share the slot; it is freed with the second one.
    int kids[2];
    for (int &k : kids) {
      ASSERT_EQ(node_pool_alloc(&c.node_pool, &k), 0);
      node_init(&c.node_pool, k, root, 1);
      node_basis_ref_inc(&c.basis_store, c.node_pool.nodes[k].basis_slot);
    }
    c.node_pool.nodes[root].basis_slot = -1;
    EXPECT_EQ(node_basis_ref_get(&c.basis_store, slot), 2);
    bnb_drop_node_basis(&c, kids[0]);
    EXPECT_EQ(c.node_pool.nodes[kids[0]].basis_slot, -1);
    EXPECT_EQ(c.basis_store.list_free_count, 0);
    // The second child loads the basis back into the working model.
    int rows = 0;
    EXPECT_EQ(bnb_load_node_basis(&c, kids[1], c.iwork, c.fwork, &rows, 1), 0);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(c.lp_solution_valid, 2);
    bnb_drop_node_basis(&c, kids[1]);
    EXPECT_EQ(c.basis_store.list_free_count, 1);
    EXPECT_EQ(node_basis_ref_get(&c.basis_store, -1), -1);
  }
}
