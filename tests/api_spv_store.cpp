// The sparse-vector store: vectors appended and read back through the offset index,
// positioned writes in a new store, the writes and reads that it refuses, and writes
// whose bytes never reach the file (counted as successful once).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

struct Store {
  std::string base;
  Store() {
    static int counter = 0;
    base = "/tmp/kavor_spv_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  }
  ~Store() {
    std::remove((base + ".spv").c_str());
    std::remove((base + ".coff").c_str());
  }
  long size(const char *ext) const {
    struct stat st;
    return stat((base + ext).c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }
};

struct Vec {
  KXspv *v;
  explicit Vec(int capacity) : v(KXcreateSPV(nullptr, capacity)) {}
  ~Vec() { KXdeleteSPV(&v); }
};

void fill(KXspv *v, int nnz, int record, std::mt19937 &gen) {
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  v->nNnz = nnz;
  v->nRecordIndex = record;
  v->dValue1 = value(gen);
  v->dValue2 = value(gen);
  v->dValue3 = record;
  for (int k = 0; k < nnz; ++k) {
    v->paiIndices[k] = static_cast<int>(gen() % 100000);
    v->padValues[k] = value(gen);
  }
}

TEST(SpvStore, AppendedVectorsReadBackThroughTheIndex) {
  Store s;
  std::mt19937 gen(2024);
  std::vector<std::vector<int>> idx;
  std::vector<std::vector<double>> val, extra;
  long bytes = 0;
  int err = -1;
  SpvFile *f = KXbioNewFile(nullptr, s.base.c_str(), &err);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(0, err);
  EXPECT_EQ(0, KXbioGetSPVCount(f));
  Vec w(40);
  for (int k = 0; k < 1000; ++k) {
    const int nnz = static_cast<int>(gen() % 41);
    fill(w.v, nnz, k, gen);
    idx.emplace_back(w.v->paiIndices, w.v->paiIndices + nnz);
    val.emplace_back(w.v->padValues, w.v->padValues + nnz);
    extra.push_back({w.v->dValue1, w.v->dValue2, w.v->dValue3});
    EXPECT_EQ(nnz > 0 ? 5 + 2 * nnz : 0, KXbioAppendSPV(f, w.v));
    bytes += 32 + 12 * nnz;
  }
  EXPECT_EQ(0, KXbioCloseFile(f));
  EXPECT_EQ(bytes, s.size(".spv"));
  EXPECT_EQ(8000, s.size(".coff"));

  f = KXbioOpenFile(nullptr, s.base.c_str(), &err);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1000, KXbioGetSPVCount(f));
  std::int64_t offset = -1;
  ASSERT_EQ(1, KXbioReadIdxAt(f, 1, &offset));
  EXPECT_EQ(32 + 12 * static_cast<long>(idx[0].size()), offset);
  Vec r(40);
  for (int k = 0; k < 1000; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(1, KXbioReadIdxAt(f, k, &offset));
    const int nnz = static_cast<int>(idx[k].size());
    EXPECT_EQ(nnz > 0 ? 5 + 2 * nnz : 0, KXbioReadSPVAt(f, static_cast<int>(offset), r.v));
    EXPECT_EQ(nnz, r.v->nNnz);
    EXPECT_EQ(k, r.v->nRecordIndex);
    EXPECT_EQ(extra[k], (std::vector<double>{r.v->dValue1, r.v->dValue2, r.v->dValue3}));
    EXPECT_EQ(idx[k], std::vector<int>(r.v->paiIndices, r.v->paiIndices + nnz));
    EXPECT_EQ(val[k], std::vector<double>(r.v->padValues, r.v->padValues + nnz));
  }
  EXPECT_EQ(0, KXbioCloseFile(f));
}

TEST(SpvStore, PositionedWritesInANewStore) {
  Store s;
  SpvFile *f = KXbioNewFile(nullptr, s.base.c_str(), nullptr);
  ASSERT_NE(nullptr, f);
  Vec v(3);
  std::mt19937 gen(1);
  fill(v.v, 3, 5, gen);
  // Record index 5 at offset 100: six slots, the first five reading 0, and a gap of
  // zero bytes before the record.
  EXPECT_EQ(11, KXbioWriteSPVAt(f, 100, v.v));
  EXPECT_EQ(6, KXbioGetSPVCount(f));
  for (int k = 0; k < 5; ++k) {
    std::int64_t offset = -1;
    EXPECT_EQ(1, KXbioReadIdxAt(f, k, &offset));
    EXPECT_EQ(0, offset);
  }
  std::int64_t offset = -1;
  EXPECT_EQ(1, KXbioReadIdxAt(f, 5, &offset));
  EXPECT_EQ(100, offset);
  EXPECT_EQ(0, KXbioReadIdxAt(f, 6, &offset));
  EXPECT_EQ(100 + 32 + 36, s.size(".spv"));
  Vec r(3);
  EXPECT_EQ(11, KXbioReadSPVAt(f, 100, r.v));
  EXPECT_EQ(std::vector<int>(v.v->paiIndices, v.v->paiIndices + 3),
            std::vector<int>(r.v->paiIndices, r.v->paiIndices + 3));
  // The gap reads as an empty record.
  EXPECT_EQ(0, KXbioReadSPVAt(f, 0, r.v));
  EXPECT_EQ(0, r.v->nNnz);
  // A vector without entries is its 32-byte header; writing and reading it count 0.
  Vec empty(0);
  empty.v->nRecordIndex = 1;
  empty.v->dValue2 = 7.5;
  EXPECT_EQ(0, KXbioWriteSPVAt(f, 200, empty.v));
  EXPECT_EQ(232, s.size(".spv"));
  EXPECT_EQ(0, KXbioReadSPVAt(f, 200, r.v));
  EXPECT_EQ(7.5, r.v->dValue2);
  EXPECT_EQ(1, r.v->nRecordIndex);
  EXPECT_EQ(1, KXbioWriteIdxAt(f, 9, 4242));
  EXPECT_EQ(10, KXbioGetSPVCount(f));
  EXPECT_EQ(0, KXbioCloseFile(f));
}

TEST(SpvStore, RefusedWritesAndReadsChangeNothing) {
  Store s;
  SpvFile *f = KXbioNewFile(nullptr, s.base.c_str(), nullptr);
  ASSERT_NE(nullptr, f);
  Vec v(4);
  std::mt19937 gen(3);
  fill(v.v, 4, 0, gen);
  ASSERT_EQ(13, KXbioAppendSPV(f, v.v));
  // A record with more entries than the vector can hold is not read.
  Vec small(3);
  small.v->nNnz = -5;
  EXPECT_EQ(0, KXbioReadSPVAt(f, 0, small.v));
  EXPECT_EQ(-5, small.v->nNnz);
  // Entry counts above the capacity are not written, nor positions past 2^31 - 1.
  v.v->nNnz = 5;
  EXPECT_EQ(0, KXbioWriteSPVAt(f, 80, v.v));
  v.v->nNnz = 4;
  EXPECT_EQ(0, KXbioWriteSPVAt(f, 2147483647LL - 50, v.v));
  EXPECT_EQ(0, KXbioWriteSPVAt(f, -1, v.v));
  EXPECT_EQ(80, s.size(".spv"));
  EXPECT_EQ(0, KXbioWriteIdxAt(f, -1, 0));
  EXPECT_EQ(0, KXbioCloseFile(f));

  // A store opened for appending takes writes at the ends of its files only.
  f = KXbioOpenFile(nullptr, s.base.c_str(), nullptr);
  ASSERT_NE(nullptr, f);
  v.v->nRecordIndex = 1;
  EXPECT_EQ(0, KXbioWriteSPVAt(f, 0, v.v));  // not the end of the data file
  v.v->nRecordIndex = 3;
  EXPECT_EQ(0, KXbioAppendSPV(f, v.v));      // not the next index slot
  EXPECT_EQ(0, KXbioWriteIdxAt(f, 0, 99));
  EXPECT_EQ(80, s.size(".spv"));
  EXPECT_EQ(8, s.size(".coff"));
  v.v->nRecordIndex = 1;
  EXPECT_EQ(13, KXbioAppendSPV(f, v.v));
  v.v->nRecordIndex = 2;
  EXPECT_EQ(13, KXbioWriteSPVAt(f, 160, v.v));  // the end of both files
  EXPECT_EQ(3, KXbioGetSPVCount(f));
  std::int64_t offset = -1;
  EXPECT_EQ(1, KXbioReadIdxAt(f, 2, &offset));
  EXPECT_EQ(160, offset);
  EXPECT_EQ(0, KXbioCloseFile(f));
}

// One file of the store on a full device (a link to /dev/full): the stream takes the
// bytes into its buffer, so only the flush shows that they were lost.  A write whose
// record or index slot did not reach its file counts nothing (it was counted whole).
TEST(SpvStore, WritesThatDoNotReachTheFileCountNothing) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char *fullExt;  // the file on the full device
    int append, writeAt, writeIdx;
    long dataSize;  // of the data file when it is a plain file, after the three calls
  };
  const Case cases[] = {{".spv", 0, 0, 1, -1}, {".coff", 0, 0, 0, 0}};
  for (const Case &c : cases) {
    Store s;
    ASSERT_EQ(0, symlink("/dev/full", (s.base + c.fullExt).c_str()));
    int err = -1;
    SpvFile *f = KXbioNewFile(nullptr, s.base.c_str(), &err);
    ASSERT_NE(nullptr, f) << c.fullExt;
    ASSERT_EQ(0, err);
    Vec v(3);
    std::mt19937 gen(5);
    fill(v.v, 3, 0, gen);
    EXPECT_EQ(c.append, KXbioAppendSPV(f, v.v)) << c.fullExt;
    EXPECT_EQ(c.writeAt, KXbioWriteSPVAt(f, 0, v.v)) << c.fullExt;
    EXPECT_EQ(c.writeIdx, KXbioWriteIdxAt(f, 1, 0)) << c.fullExt;
    EXPECT_EQ(0, KXbioCloseFile(f));
    if (c.dataSize >= 0) {
      EXPECT_EQ(c.dataSize, s.size(".spv")) << c.fullExt;
    }
  }
}

TEST(SpvStore, HandlesAndNames) {
  int err = -1;
  EXPECT_EQ(nullptr, KXbioNewFile(nullptr, nullptr, &err));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, err);
  const std::string longName = "/tmp/" + std::string(245, 'a');  // 250 characters
  EXPECT_EQ(nullptr, KXbioNewFile(nullptr, longName.c_str(), &err));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, err);
  EXPECT_EQ(nullptr, KXbioOpenFile(nullptr, "/no/such/folder/x", &err));
  EXPECT_EQ(KXERR_COULD_NOT_OPEN_FILE, err);
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXbioCloseFile(nullptr));
  EXPECT_EQ(0, KXbioGetSPVCount(nullptr));
  EXPECT_EQ(0, KXbioAppendSPV(nullptr, nullptr));
  EXPECT_EQ(nullptr, KXcreateSPV(nullptr, -1));
  KXspv *v = KXcreateSPV(nullptr, 8);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(8, v->nCapacity);
  EXPECT_EQ(0, v->nNnz);
  EXPECT_EQ(0, KXdeleteSPV(&v));
  EXPECT_EQ(nullptr, v);
  EXPECT_EQ(0, KXdeleteSPV(&v));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXdeleteSPV(nullptr));
}

}  // namespace
