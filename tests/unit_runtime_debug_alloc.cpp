/*
 * Exercises the debugging allocator through the guard words it plants around each block and the
 * text it prints to stdout. Each block carries its size and slot number, both negated, in a header
 * before the caller's address and again in a trailer behind the data. Scan, free and realloc
 * compare these guards with a table of live blocks, so the tests damage a guard word, capture
 * stdout and match the report. The table is shared by the whole process, and the fixture releases
 * it after each test because many expectations name exact slot numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/debug_alloc.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class DebugAlloc : public ::testing::Test {
 protected:
  // Without this release, blocks left by one test would occupy slots, and the next test's first
  // block would not land in slot 0 as expected.
  void TearDown() override { dbg_table_release(); }
};

// The offset counts bytes, not ints: -8 reaches the header, and for a 13-byte request 16 reaches
// the trailer, since 13 is rounded up to 16.
const std::int32_t *ints_at(const void *p, long offset) {
  return reinterpret_cast<const std::int32_t *>(static_cast<const char *>(p) + offset);
}

// The trailer mirrors the header in reverse order: the header holds size then slot, the trailer
// slot then size. Slots are stored as -(slot + 1), so slot 0 becomes -1 and stays distinguishable
// from zeroed memory.
TEST_F(DebugAlloc, BlockCarriesHeaderAndTrailer) {
  EXPECT_EQ(dbg_block_bytes(13), 48u);
  char *p = static_cast<char *>(dbg_malloc(13, "src/x.cpp", 12));
  ASSERT_NE(p, nullptr);
  long slot = dbg_block_slot(p);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(ints_at(p, -8)[0], -13);
  EXPECT_EQ(ints_at(p, -8)[1], -(slot + 1));
  // Trailer at block offsets 24 and 28, i.e. 16 bytes after the caller's address.
  EXPECT_EQ(ints_at(p, 16)[0], -1);
  EXPECT_EQ(ints_at(p, 16)[1], -13);
  // Bytes up to the trailer may be written unnoticed.
  std::memset(p, 0x5a, 16);
  CaptureStdout();
  EXPECT_EQ(dbg_scan("here"), 0);
  EXPECT_EQ(dbg_free(p, "src/x.cpp", 20), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
}

// A damaged trailer is treated as less serious than a damaged header: the slot can still be read
// from the header, so free can find the table entry and drop the block while returning DBG_FAULT.
TEST_F(DebugAlloc, OverrunIntoTrailerIsReportedNotFatal) {
  char *p = static_cast<char *>(dbg_malloc(13, "src/y.cpp", 5));
  ASSERT_NE(p, nullptr);
  p[16] = 0;  // first byte of the trailer
  CaptureStdout();
  EXPECT_EQ(dbg_scan("after fill"), DBG_FAULT);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("\n Function call:scan mem "), std::string::npos) << out;
  EXPECT_NE(out.find("\n Where:after fill "), std::string::npos) << out;
  EXPECT_NE(out.find("MEM FAULT overwritten end guard num=0"), std::string::npos) << out;
  EXPECT_NE(out.find("\n srcfile=src/y.cpp "), std::string::npos) << out;
  EXPECT_NE(out.find("\n lineno=5 "), std::string::npos) << out;

  CaptureStdout();
  // The null result does not mean that p is gone; the caller still owns it, and the free below
  // depends on that.
  EXPECT_EQ(dbg_realloc(p, 64, "src/y.cpp", 9), nullptr);  // refused, block kept
  EXPECT_NE(GetCapturedStdout().find("Function call:realloc"), std::string::npos);
  // The free reports the fault and still releases the block (its header is sound).
  CaptureStdout();
  EXPECT_EQ(dbg_free(p, "src/y.cpp", 30), DBG_FAULT);
  out = GetCapturedStdout();
  EXPECT_NE(out.find("Function call:free in file=src/y.cpp line=30"), std::string::npos) << out;
  // A scan without faults shows that the damaged block has left the table.
  EXPECT_EQ(dbg_scan(nullptr), 0);
}

// A header whose slot word cannot be matched to this block gives free nothing to release, so it
// reports and changes nothing. Both ways to fail are covered: a slot outside the table, and a
// valid slot owned by a different block.
TEST_F(DebugAlloc, DamagedHeaderLeavesTheBlockAlone) {
  void *q = dbg_malloc(8, "src/z.cpp", 1);
  char *p = static_cast<char *>(dbg_malloc(24, "src/z.cpp", 2));
  ASSERT_NE(p, nullptr);
  std::int32_t *h = reinterpret_cast<std::int32_t *>(p - 8);
  std::int32_t saved = h[1];
  // Decoded as -(-5000000) - 1 = 4999999, far above the table's 10000 entries; the size word is
  // untouched, so the report still says 24.
  h[1] = -5000000;  // slot out of range
  CaptureStdout();
  EXPECT_EQ(dbg_free(p, "src/z.cpp", 3), DBG_FAULT);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("MEM FAULT overwritten guard num=4999999 maxblock=10000 size=24 "),
            std::string::npos)
      << out;
  h[1] = -1;  // in range, but slot 0 holds another block
  CaptureStdout();
  EXPECT_EQ(dbg_free(p, "src/z.cpp", 4), DBG_FAULT);
  EXPECT_EQ(dbg_scan(nullptr), DBG_FAULT);
  out = GetCapturedStdout();
  EXPECT_NE(out.find("MEM FAULT overwritten guard num=0 maxblock=10000 size=24 "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n srcfile=src/z.cpp \n lineno=1 "), std::string::npos) << out;
  // Neither free released anything: with the header mended the block frees cleanly.
  h[1] = saved;
  EXPECT_EQ(dbg_scan(nullptr), 0);
  EXPECT_EQ(dbg_free(p, "src/z.cpp", 5), 0);
  EXPECT_EQ(dbg_free(q, "src/z.cpp", 6), 0);
}

TEST_F(DebugAlloc, ReallocCallocAndZeroSizes) {
  EXPECT_EQ(dbg_malloc(0, "f", 1), nullptr);
  EXPECT_EQ(dbg_calloc(0, 8, "f", 1), nullptr);
  EXPECT_EQ(dbg_free(nullptr, "f", 1), 0);

  double *d = static_cast<double *>(dbg_calloc(4, sizeof(double), "f", 2));
  ASSERT_NE(d, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], 0.0);
  d[0] = 1.5;
  d[3] = -2.5;
  d = static_cast<double *>(dbg_realloc(d, 100 * sizeof(double), "f", 3));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d[0], 1.5);
  EXPECT_EQ(d[3], -2.5);
  // 100 doubles of 8 bytes: the header must show the new size after the move, not the 32 bytes
  // first asked for.
  EXPECT_EQ(ints_at(d, -8)[0], -800);
  EXPECT_EQ(dbg_scan(nullptr), 0);
  EXPECT_GE(dbg_peak_bytes(), 800u);
  // Null is the normal result for size 0, so here it does not signal a refusal as it does for a
  // damaged block.
  EXPECT_EQ(dbg_realloc(d, 0, "f", 4), nullptr);  // frees
  void *fresh = dbg_realloc(nullptr, 10, "f", 5);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(dbg_free(fresh, "f", 6), 0);
}

TEST_F(DebugAlloc, LeakCheckNamesLiveBlocks) {
  CaptureStdout();
  EXPECT_EQ(dbg_leak_check("empty"), 0);
  EXPECT_EQ(dbg_scan("empty"), 0);
  EXPECT_EQ(GetCapturedStdout(), "");

  void *a = dbg_malloc(10, "src\\io\\reader", 77);
  CaptureStdout();
  // A leak does not change the return value; it shows only in the printed text.
  EXPECT_EQ(dbg_leak_check("end"), 0);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("Leaked 10 bytes in pointer "), std::string::npos) << out;
  EXPECT_NE(out.find(" from src\\io\\reader::77\n"), std::string::npos) << out;
  CaptureStdout();
  dbg_print_block(nullptr, 0);
  out = GetCapturedStdout();
  // The block dump shortens the path to what follows the last backslash, whereas the leak report
  // prints it in full.
  EXPECT_NE(out.find("bytes=10, lineno=77, srcfile=reader, ibuf[0]=-10, ibuf[1]=-1\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(dbg_free(a, "f", 1), 0);
}

TEST_F(DebugAlloc, SlotsAreReusedAndTheTableGrows) {
  void *a = dbg_malloc(8, "f", 1);
  void *b = dbg_malloc(8, "f", 2);
  EXPECT_EQ(dbg_block_slot(b), 1);
  EXPECT_EQ(dbg_free(a, "f", 3), 0);
  void *c = dbg_malloc(8, "f", 4);
  EXPECT_EQ(dbg_block_slot(c), 0);  // the released slot comes back first
  EXPECT_EQ(dbg_free(b, "f", 5), 0);
  EXPECT_EQ(dbg_free(c, "f", 6), 0);

  std::vector<void *> blocks;
  // One block more than the 10000 entries the fault messages give as the table size, so the last
  // one, in slot 10000, forces growth. The scan afterwards checks that blocks entered before the
  // growth are still found intact.
  for (int i = 0; i < 10001; ++i) blocks.push_back(dbg_malloc(1, "f", i));
  ASSERT_NE(blocks.back(), nullptr);
  EXPECT_EQ(dbg_block_slot(blocks.back()), 10000);
  EXPECT_EQ(dbg_scan(nullptr), 0);
  for (void *p : blocks) ASSERT_EQ(dbg_free(p, "f", 0), 0);
}

}  // namespace
