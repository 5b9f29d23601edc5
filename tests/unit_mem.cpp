/*
 * Checks the allocation helpers through the pointer they fill in: each call gets the pointer's
 * address, returns 0 or an error code, and the tests then look at both. The last test steps a
 * reentrant tokenizer through short strings.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"

TEST(Mem, ZeroCountGivesNullAndGrowToZeroFrees) {
  int *ip = reinterpret_cast<int *>(0x1);  // not freed by an allocation of 0
  EXPECT_EQ(mem_calloc_ints(&ip, 0, MEM_HERE), 0);
  EXPECT_EQ(ip, nullptr);
  double *dp = nullptr;
  EXPECT_EQ(mem_malloc_doubles(&dp, 0, MEM_HERE), 0);
  EXPECT_EQ(dp, nullptr);
  void *wp = nullptr;
  EXPECT_EQ(mem_calloc_words(&wp, 0), 0);
  EXPECT_EQ(wp, nullptr);
  ASSERT_EQ(mem_realloc_ints(&ip, 4, MEM_HERE), 0);  // null pointer: fresh block
  ASSERT_NE(ip, nullptr);
  EXPECT_EQ(mem_realloc_ints(&ip, 0, MEM_HERE), 0);
  EXPECT_EQ(ip, nullptr);
}

TEST(Mem, ZeroedAndGrownContents) {
  double *d = nullptr;
  ASSERT_EQ(mem_calloc_doubles(&d, 7, MEM_HERE), 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(d[i], 0.0);
  mem_free(&d);
  EXPECT_EQ(d, nullptr);
  int *a = nullptr;
  ASSERT_EQ(mem_malloc_ints(&a, 3, MEM_HERE), 0);
  a[0] = 4; a[1] = 5; a[2] = 6;
  // Growing from 3 to 5 must carry over the first three values; entries 3 and 4 are not read,
  // since nothing here sets them.
  ASSERT_EQ(mem_realloc_ints(&a, 5, MEM_HERE), 0);
  EXPECT_EQ(a[0], 4); EXPECT_EQ(a[1], 5); EXPECT_EQ(a[2], 6);
  mem_free(&a);
}

TEST(Mem, HugeCountFailsWithOutOfMemory) {
  double *d = nullptr;
  EXPECT_EQ(mem_malloc_doubles(&d, ~0ull, MEM_HERE), KXERR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(d, nullptr);
  int *i = nullptr;
  ASSERT_EQ(mem_malloc_ints(&i, 2, MEM_HERE), 0);
  // Unlike C realloc, a failed grow leaves the caller's pointer null, so the two old entries can't
  // be reached through it afterwards.
  EXPECT_EQ(mem_realloc_ints(&i, ~0ull, MEM_HERE), KXERR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(i, nullptr);
}

TEST(Mem, RebaseKeepsOffsets) {
  char *buf = nullptr;
  ASSERT_EQ(mem_malloc_chars(&buf, 20, MEM_HERE), 0);
  char **names = nullptr;
  ASSERT_EQ(mem_malloc_strings(&names, 4, MEM_HERE), 0);
  const int offs[4] = {0, 5, 9, 14};
  for (int k = 0; k < 4; ++k) names[k] = buf + offs[k];
  char *moved = nullptr;
  ASSERT_EQ(mem_malloc_chars(&moved, 40, MEM_HERE), 0);
  mem_free(&buf);  // the old buffer may be gone before the rebase
  // The call gets no old base address, so the offsets must come from the stored pointers
  // themselves: names[2], once buf + 9, becomes moved + 9.
  ASSERT_EQ(mem_rebase_strings(&names, moved, 4, 4), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(names[k], moved + offs[k]);
  EXPECT_EQ(mem_rebase_strings(&names, moved, 4, 0), 0);
  EXPECT_EQ(names, nullptr);
  mem_free(&moved);
}

TEST(Mem, Tokenizer) {
  char text[] = "  alpha, beta";
  char *save = nullptr;
  char *t = util_strtok_r(text, " ,", &save);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "alpha");
  t = util_strtok_r(nullptr, " ,", &save);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "beta");
  EXPECT_EQ(util_strtok_r(nullptr, " ,", &save), nullptr);
  char delims[] = " ,, ";
  char *save2 = nullptr;
  // Text made only of delimiters gives null at once, not an empty token.
  EXPECT_EQ(util_strtok_r(delims, " ,", &save2), nullptr);
}
