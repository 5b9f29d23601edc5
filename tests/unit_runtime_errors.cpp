/*
 * Checks the pool that maps error codes to message texts: one character block holds the texts end
 * to end, and an index array gives each code its offset, or -1 if it has no text. The tests build
 * the full pool, grow a tiny one by hand, and read messages through the public lookup. Because the
 * index stores offsets, the text block may be reallocated without touching it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "env/env.h"
#include "runtime/errors.h"
#include "runtime/mem.h"

namespace {

// Owns both arrays and frees them in its destructor, which also runs when a failed ASSERT leaves
// the test early.
struct Pool {
  MessagePool p = {nullptr, nullptr, 0, 0};
  ~Pool() {
    mem_free(&p.text);
    mem_free(&p.index);
  }
};

TEST(MessagePool, BuiltPoolIsPackedAndShrunk) {
  Pool pool;
  ASSERT_EQ(err_create_pool(&pool.p.text, &pool.p.index, &pool.p.used, &pool.p.capacity), 0);
  // Building ends by trimming the text block to one character more than is used.
  EXPECT_EQ(pool.p.capacity, pool.p.used + 1);
  int withText = 0;
  for (int code = 0; code < ERR_POOL_CODES; ++code) {
    int off = pool.p.index[code];
    if (off < 0) {
      EXPECT_EQ(off, -1);
      continue;
    }
    ++withText;
    ASSERT_LT(off, pool.p.used);
    // Strictly less, so a text and its terminator fit a caller's buffer of ERR_MESSAGE_MAX
    // characters.
    EXPECT_LT(std::strlen(pool.p.text + off), static_cast<size_t>(ERR_MESSAGE_MAX));
  }
  // Adding or removing a message text changes this count.
  EXPECT_EQ(withText, 165);  // code 0 and the 164 error codes
  EXPECT_STREQ(pool.p.text + pool.p.index[0], "No errors.");
  EXPECT_STREQ(pool.p.text + pool.p.index[2015],
               "Internal error -- please contact KAVOR Systems..");
  EXPECT_STREQ(pool.p.text + pool.p.index[2383], " No chance-constraints were loaded.");
}

TEST(MessagePool, AddGrowsTheTextBlockAndKeepsEarlierTexts) {
  Pool pool;
  ASSERT_EQ(mem_malloc_ints(&pool.p.index, ERR_POOL_CODES, MEM_HERE), 0);
  // Every code must start as having no text, since offset 0 is a valid position.
  for (int i = 0; i < ERR_POOL_CODES; ++i) pool.p.index[i] = -1;
  ASSERT_EQ(mem_malloc_chars(&pool.p.text, 8, MEM_HERE), 0);
  pool.p.capacity = 8;
  // "abc" ends at 4; 4 + 1 < 8 so no growth.  "defgh" would end at 10: the block grows.
  ASSERT_EQ(err_pool_add(&pool.p.text, pool.p.index, &pool.p.capacity, "abc", &pool.p.used, 7),
            0);
  EXPECT_EQ(pool.p.capacity, 8);
  ASSERT_EQ(
      err_pool_add(&pool.p.text, pool.p.index, &pool.p.capacity, "defgh", &pool.p.used, 9), 0);
  // Growth is the needed end plus 10000 spare: "abc" uses 4 characters with its terminator,
  // "defgh" 6 more, giving 10. The block may move, hence the address of the pointer is passed and
  // the texts are read through pool.p.text again.
  EXPECT_EQ(pool.p.capacity, 10 + 10000);
  EXPECT_EQ(pool.p.used, 10);
  EXPECT_STREQ(pool.p.text + pool.p.index[7], "abc");
  EXPECT_STREQ(pool.p.text + pool.p.index[9], "defgh");
  // A code given twice keeps the later text.
  ASSERT_EQ(err_pool_add(&pool.p.text, pool.p.index, &pool.p.capacity, "x", &pool.p.used, 7), 0);
  EXPECT_STREQ(pool.p.text + pool.p.index[7], "x");
}

TEST(MessagePool, LookupReadsTheEnvironmentsPool) {
  KXenvRec env = {};
  ASSERT_EQ(err_create_pool(&env.messages.text, &env.messages.index, &env.messages.used,
                            &env.messages.capacity),
            0);
  // Mark the environment's copy: a lookup through it must return the marked text.
  char *t = env.messages.text + env.messages.index[2001];
  t[0] = 'c';
  char buf[ERR_MESSAGE_MAX];
  EXPECT_EQ(KXgetErrorMessage(&env, 2001, buf), 0);
  EXPECT_STREQ(buf, "could not allocate enough memory.");
  // With no environment the unmarked capital letter comes back, so this lookup does not read the
  // pool altered above.
  EXPECT_EQ(KXgetErrorMessage(nullptr, 2001, buf), 0);
  EXPECT_STREQ(buf, "Could not allocate enough memory.");
  mem_free(&env.messages.text);
  mem_free(&env.messages.index);
}

}  // namespace
