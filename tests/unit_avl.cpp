/*
 * Tests an AVL tree of caller-supplied items through the functions handed to avl_create:
 * comparison, key access, copy, release, duplication, allocation and deallocation. Those functions
 * record their calls in one shared set of counters, which also lets a test make a chosen
 * allocation or copy fail. Structural checks walk the nodes directly and verify balances, threads
 * and order, while the fixture's teardown verifies that blocks and item copies were given back.
 * The counters must be reset before a tree is created, since creation itself allocates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "runtime/avl.h"

namespace {

// The key alone decides order and equality; the payload shows which of several items with the same
// key the tree holds.
struct Item {
  int key;
  int payload;
};

// Counters shared by the item and memory functions below; reset by each fixture.
struct Counters {
  int copies = 0;        // successful copies made
  int releases = 0;      // copies released
  int allocs = 0;        // blocks handed out and not yet returned
  int allocCalls = 0;    // calls to alloc, successful or not
  int failAllocAt = -1;  // the alloc call (counted from 1) that fails; -1 never
  int failCopyAt = -1;   // the copy call (counted from 1) that fails; -1 never
  // Counts failed calls too, so setting failCopyAt to copyCalls + 1 makes exactly the next copy
  // fail and lets later ones succeed.
  int copyCalls = 0;
};
Counters g;

int cmp_int(const void *a, const void *b) {
  // Comparing instead of subtracting keeps the sign right for operands far apart, where x - y
  // could overflow.
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
int cmp_int_desc(const void *a, const void *b) { return cmp_int(b, a); }
const void *key_of(const void *item) { return &static_cast<const Item *>(item)->key; }
void *copy_item(const void *item) {
  // A refused copy is not added to copies, because no release will follow it; otherwise the
  // balance checked in TearDown would not come out even.
  if (++g.copyCalls == g.failCopyAt) return nullptr;
  // Item memory comes straight from malloc, not from test_alloc, so g.allocs counts only the
  // tree's own blocks and items are balanced separately by copies and releases.
  Item *c = static_cast<Item *>(std::malloc(sizeof(Item)));
  *c = *static_cast<const Item *>(item);
  ++g.copies;
  return c;
}
void release_item(void *item) {
  ++g.releases;
  std::free(item);
}
// Copies into storage the caller owns and returns that address; avl_get_item passes it on, as
// DuplicateKeyHonoursReplaceFlag checks.
void *dup_item(void *dst, const void *src) {
  std::memcpy(dst, src, sizeof(Item));
  return dst;
}
void *test_alloc(std::size_t n) {
  // The call number advances even on failure, so a given failAllocAt value strikes once and the
  // following calls succeed.
  if (++g.allocCalls == g.failAllocAt) return nullptr;
  ++g.allocs;
  return std::malloc(n);
}
void test_dealloc(void *p) {
  --g.allocs;
  std::free(p);
}

// Checks the structure below n (child links only) and returns its height.
int check_subtree(const AvlNode *n, std::vector<const AvlNode *> *inorder) {
  int hl = 0, hr = 0;
  // Without the child flag the pointer is a thread to an in-order neighbour; following it as a
  // child would revisit nodes and never end.
  if (n->leftIsChild) hl = check_subtree(n->left, inorder);
  inorder->push_back(n);
  if (n->rightIsChild) hr = check_subtree(n->right, inorder);
  // The stored balance is left height minus right height, so a node with only a left leaf has 1 -
  // 0 = 1.
  EXPECT_EQ(n->balance, hl - hr);
  EXPECT_LE(std::abs(hl - hr), 1);
  return 1 + (hl > hr ? hl : hr);
}

// Full structural check: AVL balances, key order, threads to the in-order
// neighbours (the header at both ends), the count and the header form.  Returns the
// keys in order.
std::vector<int> check_tree(const AvlTree *t) {
  const AvlNode *h = avl_header(t);
  // The header is a sentinel: the root hangs on its left, and its right link points to itself
  // while being marked as a child. It carries no item, so it must be skipped before reading keys.
  EXPECT_EQ(h->right, h);
  EXPECT_EQ(h->rightIsChild, 1);
  EXPECT_EQ(h->item, nullptr);
  std::vector<const AvlNode *> nodes;
  if (h->leftIsChild) {
    check_subtree(h->left, &nodes);
  } else {
    EXPECT_EQ(h->left, h);
  }
  EXPECT_EQ(static_cast<int>(nodes.size()), avl_count(t));
  std::vector<int> keys;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const AvlNode *n = nodes[i];
    // The header stands in for the missing neighbour of the first and last node, which closes the
    // threads into a ring.
    const AvlNode *pred = i == 0 ? h : nodes[i - 1];
    const AvlNode *succ = i + 1 == nodes.size() ? h : nodes[i + 1];
    if (!n->leftIsChild) {
      EXPECT_EQ(n->left, pred);
    }
    if (!n->rightIsChild) {
      EXPECT_EQ(n->right, succ);
    }
    // Keys are read as int, so this check suits trees of Item but not the string set.
    const int k = *static_cast<const int *>(t->key(n->item));
    if (!keys.empty()) {
      // Using the tree's own comparison makes the check valid for descending trees as well, and
      // the strict test also rejects duplicate keys.
      EXPECT_LT(t->compare(&keys.back(), &k), 0);
    }
    keys.push_back(k);
  }
  return keys;
}

std::vector<int> walk_forward(const AvlTree *t) {
  std::vector<int> out;
  // Stepping on from the header gives the first node, and stepping on from the last gives null
  // instead of the header, which ends the loop.
  for (AvlNode *n = avl_next(avl_header(t)); n; n = avl_next(n))
    out.push_back(static_cast<Item *>(n->item)->key);
  return out;
}
std::vector<int> walk_backward(const AvlTree *t) {
  std::vector<int> out;
  for (AvlNode *n = avl_prev(avl_header(t)); n; n = avl_prev(n))
    out.push_back(static_cast<Item *>(n->item)->key);
  return out;
}

class AvlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting must precede avl_create, so that the blocks of the tree itself are counted and
    // TearDown can expect zero.
    g = Counters();
    tree = avl_create(cmp_int, key_of, copy_item, release_item, dup_item, test_alloc, test_dealloc);
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    // Destroying comes first because the two balances below hold only once the remaining nodes and
    // items are gone. It also runs with a null tree if SetUp failed, which
    // CreateFailuresReturnEverything shows to be accepted.
    avl_destroy(tree);
    EXPECT_EQ(g.allocs, 0) << "tree memory not returned";
    EXPECT_EQ(g.copies, g.releases) << "item copies not released";
  }
  AvlNode *insert(int key, int payload, int replace = 0) {
    // The item lives on the stack only for this call; the tree keeps what copy_item returns, so
    // the node stays valid afterwards.
    Item it{key, payload};
    return avl_insert(tree, &it, replace);
  }
  AvlTree *tree = nullptr;
};

TEST_F(AvlTest, EmptyTree) {
  EXPECT_EQ(avl_count(tree), 0);
  EXPECT_EQ(avl_next(avl_header(tree)), nullptr);
  EXPECT_EQ(avl_prev(avl_header(tree)), nullptr);
  int k = 3;
  EXPECT_EQ(avl_find(tree, &k), nullptr);
  EXPECT_EQ(avl_delete(tree, &k), 0);
  EXPECT_EQ(avl_next(nullptr), nullptr);
  EXPECT_EQ(avl_prev(nullptr), nullptr);
  check_tree(tree);
}

// Runs the same random operations on the tree and on a std::map and compares every result. The
// fixed seed makes a failure repeatable, and 2000 possible keys over 40000 steps make duplicates,
// hits and misses all frequent.
TEST_F(AvlTest, RandomOperationsMatchStdMap) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> keyDist(0, 1999), opDist(0, 9);
  std::map<int, int> oracle;
  for (int step = 0; step < 40000; ++step) {
    const int k = keyDist(rng);
    const int op = opDist(rng);
    // Of the ten equally likely values, 0 to 4 insert (only 4 with replacement), 5 to 7 delete,
    // and 8 and 9 look up.
    if (op < 5) {
      const int replace = op == 4;
      // The step number is unique, so the payload reveals whether an insertion kept the old item
      // or replaced it.
      const int payload = step;
      AvlNode *n = insert(k, payload, replace);
      ASSERT_NE(n, nullptr);
      auto it = oracle.find(k);
      if (it == oracle.end() || replace) oracle[k] = payload;
      ASSERT_EQ(static_cast<Item *>(n->item)->key, k);
      ASSERT_EQ(static_cast<Item *>(n->item)->payload, oracle[k]);
    } else if (op < 8) {
      ASSERT_EQ(avl_delete(tree, &k), oracle.erase(k) ? 1 : 0);
    } else {
      AvlNode *n = avl_find(tree, &k);
      auto it = oracle.find(k);
      if (it == oracle.end()) {
        ASSERT_EQ(n, nullptr);
      } else {
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(static_cast<Item *>(n->item)->payload, it->second);
      }
    }
    ASSERT_EQ(avl_count(tree), static_cast<int>(oracle.size()));
    // Each node owns exactly one copy, so a leaked or doubly released item shows at the very step
    // that caused it.
    ASSERT_EQ(g.copies - g.releases, avl_count(tree));
    // The full walk is linear in the tree's size, so it runs only on every thousandth step.
    if (step % 1000 == 0) {
      std::vector<int> keys = check_tree(tree);
      std::vector<int> expect;
      for (auto &kv : oracle) expect.push_back(kv.first);
      ASSERT_EQ(keys, expect);
      ASSERT_EQ(walk_forward(tree), expect);
      std::vector<int> rev(expect.rbegin(), expect.rend());
      ASSERT_EQ(walk_backward(tree), rev);
    }
  }
  // Empty the tree in random order, checking the structure as it shrinks.
  std::vector<int> rest;
  for (auto &kv : oracle) rest.push_back(kv.first);
  std::shuffle(rest.begin(), rest.end(), rng);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    ASSERT_EQ(avl_delete(tree, &rest[i]), 1);
    if (i % 97 == 0) check_tree(tree);
  }
  EXPECT_EQ(avl_count(tree), 0);
  check_tree(tree);
  EXPECT_EQ(g.allocs, 1 + 1);  // only the record and the header remain
}

// Ascending keys would turn an unbalanced search tree into a list, so they force steady rotation;
// the deletions then thin it out evenly, leaving 1, 3, ..., 999.
TEST_F(AvlTest, AscendingInsertAndDeleteEverySecondStayBalanced) {
  for (int k = 1; k <= 1000; ++k) ASSERT_NE(insert(k, -k), nullptr);
  std::vector<int> keys = check_tree(tree);
  ASSERT_EQ(keys.size(), 1000u);
  for (int k = 1; k <= 1000; ++k) EXPECT_EQ(keys[k - 1], k);
  for (int k = 2; k <= 1000; k += 2) ASSERT_EQ(avl_delete(tree, &k), 1);
  keys = check_tree(tree);
  ASSERT_EQ(keys.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(keys[i], 2 * i + 1);
  EXPECT_EQ(walk_forward(tree), keys);
  // Items that moved between nodes during the deletions are still found whole.
  for (int k = 1; k <= 1000; k += 2) {
    AvlNode *n = avl_find(tree, &k);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(static_cast<Item *>(n->item)->payload, -k);
  }
  // One release per deleted key: moving an item to another node must neither copy nor release it.
  EXPECT_EQ(g.releases, 500);
}

TEST_F(AvlTest, DuplicateKeyHonoursReplaceFlag) {
  AvlNode *first = insert(7, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(insert(7, 2, 0), first);
  EXPECT_EQ(avl_count(tree), 1);
  EXPECT_EQ(static_cast<Item *>(first->item)->payload, 1);
  EXPECT_EQ(g.copies, 1);  // no copy made for the rejected item
  EXPECT_EQ(insert(7, 3, 1), first);
  EXPECT_EQ(avl_count(tree), 1);
  EXPECT_EQ(static_cast<Item *>(first->item)->payload, 3);
  EXPECT_EQ(g.releases, 1);  // the old copy went away
  Item out{0, 0};
  EXPECT_EQ(avl_get_item(tree, first, &out), &out);
  EXPECT_EQ(out.key, 7);
  EXPECT_EQ(out.payload, 3);
  // The header has no item to duplicate, so the result is null rather than the buffer.
  EXPECT_EQ(avl_get_item(tree, avl_header(tree), &out), nullptr);
}

TEST_F(AvlTest, ReplaceItem) {
  AvlNode *n = insert(5, 50);
  ASSERT_NE(n, nullptr);
  Item other{6, 60}, same{5, 51};
  // The result 2 means the request does not fit the node, here because key 6 would break the order
  // at a node keyed 5, and below because the header cannot hold an item.
  EXPECT_EQ(avl_replace_item(tree, n, &other), 2);
  EXPECT_EQ(static_cast<Item *>(n->item)->payload, 50);
  EXPECT_EQ(avl_replace_item(tree, avl_header(tree), &same), 2);
  g.failCopyAt = g.copyCalls + 1;
  // The result 1 reports a failed copy. The new copy has to be made before the old item is
  // released, or the node would be left without one.
  EXPECT_EQ(avl_replace_item(tree, n, &same), 1);
  EXPECT_EQ(static_cast<Item *>(n->item)->payload, 50);
  EXPECT_EQ(g.releases, 0);
  // The armed failure has been used up by the previous call, so this same request succeeds with 0.
  EXPECT_EQ(avl_replace_item(tree, n, &same), 0);
  EXPECT_EQ(static_cast<Item *>(n->item)->payload, 51);
  EXPECT_EQ(g.releases, 1);
}

TEST_F(AvlTest, FailuresLeaveTreeUnchanged) {
  // The keys are 0, 2, ..., 38 with payload key / 2, so 5 and 7 are new keys below while 4 is a
  // duplicate with payload 2.
  for (int k = 0; k < 20; ++k) ASSERT_NE(insert(k * 2, k), nullptr);
  const int allocsBefore = g.allocs;
  // Node storage fails.
  g.failAllocAt = g.allocCalls + 1;
  EXPECT_EQ(insert(5, 0), nullptr);
  // The copy of a new item fails: its node goes back.
  g.failCopyAt = g.copyCalls + 1;
  EXPECT_EQ(insert(7, 0), nullptr);
  // The copy for a replacement fails: the old item stays.
  g.failCopyAt = g.copyCalls + 1;
  EXPECT_EQ(insert(4, 99, 1), nullptr);
  EXPECT_EQ(g.allocs, allocsBefore);
  EXPECT_EQ(avl_count(tree), 20);
  int k = 4;
  EXPECT_EQ(static_cast<Item *>(avl_find(tree, &k)->item)->payload, 2);
  k = 5;
  EXPECT_EQ(avl_find(tree, &k), nullptr);
  check_tree(tree);
  EXPECT_NE(insert(5, 0), nullptr);  // works again afterwards
}

TEST_F(AvlTest, DeleteOnlyItemAndClear) {
  ASSERT_NE(insert(1, 1), nullptr);
  int absent = 2;
  EXPECT_EQ(avl_delete(tree, &absent), 0);
  EXPECT_EQ(avl_count(tree), 1);
  int k = 1;
  EXPECT_EQ(avl_delete(tree, &k), 1);
  const AvlNode *h = avl_header(tree);
  // An empty tree returns to the form it had at creation: the header's left link points to itself
  // and is not a child.
  EXPECT_EQ(h->left, h);
  EXPECT_EQ(h->leftIsChild, 0);
  EXPECT_EQ(avl_count(tree), 0);
  for (int i = 0; i < 100; ++i) insert(i, i);
  avl_clear(tree);
  // One release from the single deletion above plus 100 from clearing.
  EXPECT_EQ(g.releases, 101);
  // Clearing keeps the record and the header, so the tree can be used again without being
  // recreated.
  EXPECT_EQ(g.allocs, 2);
  check_tree(tree);
  EXPECT_NE(insert(3, 3), nullptr);
  EXPECT_EQ(walk_forward(tree), std::vector<int>{3});
}

TEST(Avl, DescendingOrderFollowsCompare) {
  g = Counters();
  // Duplication is left null here, which creation accepts; this test never calls avl_get_item.
  AvlTree *t = avl_create(cmp_int_desc, key_of, copy_item, release_item, nullptr, test_alloc,
                          test_dealloc);
  ASSERT_NE(t, nullptr);
  for (int k : {4, 9, 1, 7, 3}) {
    Item it{k, 0};
    ASSERT_NE(avl_insert(t, &it, 0), nullptr);
  }
  EXPECT_EQ(walk_forward(t), (std::vector<int>{9, 7, 4, 3, 1}));
  check_tree(t);
  avl_destroy(t);
  EXPECT_EQ(g.allocs, 0);
}

TEST(Avl, CreateFailuresReturnEverything) {
  // Creation allocates twice. When the second call fails, the block from the first must be
  // returned, hence the expected count of zero.
  for (int failAt : {1, 2}) {
    g = Counters();
    g.failAllocAt = failAt;
    EXPECT_EQ(avl_create(cmp_int, key_of, copy_item, release_item, nullptr, test_alloc,
                         test_dealloc),
              nullptr);
    EXPECT_EQ(g.allocs, 0) << "failing alloc call " << failAt;
  }
  EXPECT_EQ(avl_create(nullptr, key_of, copy_item, release_item, nullptr, test_alloc,
                       test_dealloc),
            nullptr);
  avl_destroy(nullptr);
}

// The string set of the instruction-list reader: byte comparison, the string itself
// as key and copy, nothing to release.
int cmp_str(const void *a, const void *b) {
  return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}
const void *same_key(const void *s) { return s; }
void *same_copy(const void *s) { return const_cast<void *>(s); }
// The items are string literals, which must not be freed.
void no_release(void *) {}

TEST(Avl, StringSet) {
  AvlTree *t = avl_create(cmp_str, same_key, same_copy, no_release, nullptr, std::malloc, std::free);
  ASSERT_NE(t, nullptr);
  static const char *words[] = {"exp", "log", "sin", "exp", "cos"};
  for (const char *w : words) ASSERT_NE(avl_insert(t, w, 0), nullptr);
  // Five insertions leave four nodes, since the second "exp" returns the node already present.
  EXPECT_EQ(avl_count(t), 4);
  // An array has an address of its own, whereas a literal "log" could share storage with the one
  // in words and make the pointer comparison below prove nothing.
  char probe[] = "log";
  AvlNode *n = avl_find(t, probe);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->item, words[1]);  // the stored string, not the probe
  EXPECT_EQ(avl_find(t, "tan"), nullptr);
  avl_destroy(t);
}

}  // namespace
