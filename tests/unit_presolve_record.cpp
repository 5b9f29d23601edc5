// The presolve record's undo stack: growth rule, exact-fill growth, trimming and
// release.
#include <gtest/gtest.h>

#include <cstring>

#include "presolve/presolve_record.h"

namespace {

struct Rec {
  PresolveRecord r;
  Rec() { std::memset(&r, 0, sizeof r); }
  ~Rec() { pre_record_free(&r); }
};

}  // namespace

TEST(PresolveRecord, PushGrowsByHalfPlusTheRequestAndKeepsContents) {
  Rec rec;
  ASSERT_EQ(pre_record_init(&rec.r, 10), 1);
  int *p = pre_stack_push_ints(&rec.r, 7);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 7; ++i) p[i] = 100 + i;
  int *q = pre_stack_push_ints(&rec.r, 4);  // need 11 >= 10
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(rec.r.intCapacity, 20);
  EXPECT_EQ(rec.r.intTop, 11);
  EXPECT_EQ(q, rec.r.intStack + 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rec.r.intStack[i], 100 + i);

  // A push that would fill the stack exactly already grows it.
  Rec exact;
  ASSERT_EQ(pre_record_init(&exact.r, 12), 1);
  ASSERT_NE(pre_stack_push_reals(&exact.r, 8), nullptr);
  ASSERT_NE(pre_stack_push_reals(&exact.r, 4), nullptr);
  EXPECT_EQ(exact.r.realCapacity, (3 * 12 + 2) / 2 + 4);
  EXPECT_EQ(exact.r.realTop, 12);
}

TEST(PresolveRecord, EmptyInitTrimAndRepeatedFree) {
  Rec rec;
  ASSERT_EQ(pre_record_init(&rec.r, 0), 1);
  EXPECT_EQ(rec.r.intStack, nullptr);
  ASSERT_NE(pre_stack_push_ints(&rec.r, 3), nullptr);
  EXPECT_EQ(rec.r.intCapacity, 1 + 3);
  ASSERT_NE(pre_stack_push_reals(&rec.r, 2), nullptr);
  EXPECT_EQ(pre_stack_trim_ints(&rec.r, rec.r.intTop + 1), 1);
  EXPECT_EQ(pre_stack_trim_reals(&rec.r, rec.r.realTop + 1), 1);
  EXPECT_EQ(rec.r.intCapacity, rec.r.intTop + 1);
  EXPECT_EQ(rec.r.realCapacity, rec.r.realTop + 1);
  // Trimming below the top does nothing.
  EXPECT_EQ(pre_stack_trim_ints(&rec.r, 1), 1);
  EXPECT_EQ(rec.r.intCapacity, 4);
  pre_record_free(&rec.r);
  pre_record_free(&rec.r);
  EXPECT_EQ(rec.r.intStack, nullptr);
  EXPECT_EQ(rec.r.intCapacity, 0);
  // A negative request reserves nothing.
  EXPECT_EQ(pre_stack_push_ints(&rec.r, -1), nullptr);
}
