// The sparse-vector store: a data file base".spv" of records (entry count, record
// index, three values, then the entry indices and values, little-endian, no padding)
// and an index file base".coff" whose slot k holds the 8-byte data-file offset of
// record k.  Positions in the data file stay below 2^31 bytes.
#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kavor.h"
#include "runtime/mem.h"
#include "sprint/sprint_alloc.h"
#include "runtime/util.h"

// An open store, as returned by KXbioNewFile or KXbioOpenFile and released by KXbioCloseFile. Both
// streams are open in it, since open_store gives back no half-open store. The calls share the two
// stream positions, so each one seeks before it reads or writes.
struct SpvFile {
  std::FILE *data;   // base".spv"
  std::FILE *index;  // base".coff"
  int append;        // opened by KXbioOpenFile: every write lands at the end of its file
};

namespace {

// Bounds the end of a record, not just its start, and keeps each written offset within the int
// that KXbioReadSPVAt takes.
constexpr std::int64_t kMaxPosition = INT_MAX;
// Two int32 fields and three doubles: 4 + 4 + 8 + 8 + 8.
constexpr int kHeaderBytes = 32;
constexpr std::size_t kBaseNameMax = 249;

void put_le(unsigned char *out, std::uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out[k] = static_cast<unsigned char>(v >> (8 * k));
}
std::uint64_t get_le(const unsigned char *in, int bytes) {
  std::uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | in[k];
  return v;
}
void put_double(unsigned char *out, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  put_le(out, v, 8);
}
double get_double(const unsigned char *in) {
  const std::uint64_t v = get_le(in, 8);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// Leaves the stream at its end, so callers must seek again before reading or overwriting. The -1
// of a failure never equals a valid offset, so the append checks refuse it as well.
std::int64_t end_of(std::FILE *f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
}

// Items of a record (five header fields, nnz indices, nnz values) held completely in
// the first `bytes` bytes.
int items_within(std::size_t bytes, int nnz) {
  static const int kHeaderWidths[] = {4, 4, 8, 8, 8};
  int items = 0;
  std::size_t at = 0;
  for (int w : kHeaderWidths) {
    // Only whole items count. A record with nnz = 2 takes 32 + 8 + 16 = 56 bytes and holds 9
    // items; its first 44 bytes hold 7, the five header fields and both indices, as the first
    // value would end at 48.
    if (at + w > bytes) return items;
    at += w;
    ++items;
  }
  for (int k = 0; k < nnz && at + 4 <= bytes; ++k, at += 4) ++items;
  // Values start after the full index block. If the index loop stopped early, this position
  // already lies past `bytes` and no value is counted.
  at = kHeaderBytes + 4 * static_cast<std::size_t>(nnz > 0 ? nnz : 0);
  for (int k = 0; k < nnz && at + 8 <= bytes; ++k, at += 8) ++items;
  return items;
}

SpvFile *open_store(const char *base, const char *mode, int append, int *err) {
  int rc = 0;
  SpvFile *f = nullptr;
  std::string indexName, dataName;
  if (!base) {
    rc = KXERR_ILLEGAL_NULL_POINTER;
  } else if (std::strlen(base) > kBaseNameMax) {
    rc = KXERR_COULD_NOT_OPEN_FILE;
  } else {
    try {
      indexName = std::string(base) + ".coff";
      dataName = std::string(base) + ".spv";
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (!rc && sprint_calloc_record(&f)) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (!rc) {
    f->append = append;
    // The data file is opened only after the index file. If either fails, rc holds the code from
    // util_fopen; the record starts zeroed, so data is still null when the index could not be
    // opened.
    f->index = util_fopen(indexName.c_str(), mode, &rc);
    if (f->index) f->data = util_fopen(dataName.c_str(), mode, &rc);
    if (!f->index || !f->data) {
      if (f->index) std::fclose(f->index);
      mem_free(&f);
    }
  }
  if (err) *err = rc;
  return f;
}

// Writes the record at `offset` of the data file and its offset into its index slot.
int write_record(SpvFile *f, std::int64_t offset, const KXspv *v) {
  // Returns the number of items written, 5 + 2 * nnz for a complete record, and 0 when the record
  // is refused or a write fails.
  if (!f || !f->data || !v || offset < 0) return 0;
  const int nnz = v->nNnz;
  const int entries = nnz > 0 ? nnz : 0;
  if (entries > v->nCapacity || (entries > 0 && (!v->paiIndices || !v->padValues))) return 0;
  const std::int64_t size = kHeaderBytes + 12 * static_cast<std::int64_t>(entries);
  // The size is subtracted from the limit rather than added to offset, so a huge offset cannot
  // overflow the test.
  if (offset > kMaxPosition - size) return 0;
  if (f->index && v->nRecordIndex < 0) return 0;
  if (f->append) {
    // Appending streams write at their ends only: refuse any other position.
    if (offset != end_of(f->data)) return 0;
    // The record index must name the next free slot: with an index file of 24 bytes only record 3
    // is accepted. In append mode the system puts the bytes at the end whatever the seek says, so
    // another slot number would not match its place.
    if (f->index && static_cast<std::int64_t>(v->nRecordIndex) * 8 != end_of(f->index)) return 0;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  unsigned char *p = bytes.data();
  put_le(p, static_cast<std::uint32_t>(nnz), 4);
  put_le(p + 4, static_cast<std::uint32_t>(v->nRecordIndex), 4);
  put_double(p + 8, v->dValue1);
  put_double(p + 16, v->dValue2);
  put_double(p + 24, v->dValue3);
  // All indices come first, then all values: with two entries the indices sit at bytes 32 and 36
  // and the values at 40 and 48.
  for (int k = 0; k < entries; ++k) {
    put_le(p + kHeaderBytes + 4 * k, static_cast<std::uint32_t>(v->paiIndices[k]), 4);
    put_double(p + kHeaderBytes + 4 * entries + 8 * k, v->padValues[k]);
  }
  // Done before the index is touched, so a failed seek in the data file leaves the slot as it was.
  if (fseeko(f->data, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  if (f->index) {
    unsigned char slot[8];
    put_le(slot, static_cast<std::uint64_t>(offset), 8);
    if (fseeko(f->index, static_cast<off_t>(v->nRecordIndex) * 8, SEEK_SET) != 0 ||
        std::fwrite(slot, 1, 8, f->index) != 8 || std::fflush(f->index) != 0)
      return 0;
  }
  // The stream takes the bytes into its buffer; only the flush tells whether they
  // reached the file (a full device takes none of them).
  const std::size_t written = std::fwrite(p, 1, bytes.size(), f->data);
  if (std::fflush(f->data) != 0) return 0;
  // A record without entries is written too, but the result is 0.
  return nnz >= 1 ? items_within(written, nnz) : 0;
}

}  // namespace

// Capacity 0 gives a vector with null arrays, which can carry only records without entries. The
// capacity is fixed here, and both reading and writing check against it.
KXAPI KXspv *KXcreateSPV(KXenv, int nCapacity) {
  if (nCapacity < 0) return nullptr;
  KXspv *v = nullptr;
  if (sprint_calloc_record(&v)) return nullptr;
  v->nCapacity = nCapacity;
  if (nCapacity > 0 && (mem_calloc_ints(&v->paiIndices, nCapacity, MEM_HERE) ||
                        mem_calloc_doubles(&v->padValues, nCapacity, MEM_HERE))) {
    mem_free(&v->paiIndices);
    mem_free(&v->padValues);
    mem_free(&v);
    return nullptr;
  }
  return v;
}

// Takes the address of the caller's pointer so that it can be cleared; deleting through the same
// pointer again then returns 0.
KXAPI int KXdeleteSPV(KXspv **ppSpv) {
  if (!ppSpv) return KXERR_ILLEGAL_NULL_POINTER;
  if (!*ppSpv) return 0;
  mem_free(&(*ppSpv)->paiIndices);
  mem_free(&(*ppSpv)->padValues);
  mem_free(ppSpv);
  return 0;
}

// Mode "w+b" empties existing files of that name. Records may then be written at any offset and
// slot, and overwritten.
KXAPI SpvFile *KXbioNewFile(KXenv, const char *pszBaseName, int *pnErrorcode) {
  return open_store(pszBaseName, "w+b", 0, pnErrorcode);
}

// Mode "a+b" keeps existing contents and creates missing files. Reads may go anywhere, but writes
// must be at the ends, which the append flag makes the write calls check.
KXAPI SpvFile *KXbioOpenFile(KXenv, const char *pszBaseName, int *pnErrorcode) {
  return open_store(pszBaseName, "a+b", 1, pnErrorcode);
}

// The handle comes by value, so the caller's copy still holds the freed address and must not be
// used again.
KXAPI int KXbioCloseFile(SpvFile *pFile) {
  if (!pFile) return KXERR_ILLEGAL_NULL_POINTER;
  if (pFile->data) std::fclose(pFile->data);
  if (pFile->index) std::fclose(pFile->index);
  mem_free(&pFile);
  return 0;
}

// Counts slots by file size, dropping a partial one: 24 bytes give 3. Writing slot 5 into an empty
// new store gives 6, since the skipped slots count too.
KXAPI int KXbioGetSPVCount(SpvFile *pFile) {
  if (!pFile || !pFile->index) return 0;
  const std::int64_t size = end_of(pFile->index);
  return size > 0 ? static_cast<int>(size / 8) : 0;
}

// Sets the slot alone and does not look at the data file, so nOffset is stored as given. Returns 1
// when the slot reached the file, else 0.
KXAPI int KXbioWriteIdxAt(SpvFile *pFile, int iSlot, int64_t nOffset) {
  if (!pFile || !pFile->index || iSlot < 0) return 0;
  if (pFile->append && static_cast<std::int64_t>(iSlot) * 8 != end_of(pFile->index)) return 0;
  unsigned char slot[8];
  put_le(slot, static_cast<std::uint64_t>(nOffset), 8);
  if (fseeko(pFile->index, static_cast<off_t>(iSlot) * 8, SEEK_SET) != 0) return 0;
  const std::size_t n = std::fwrite(slot, 1, 8, pFile->index);
  return n == 8 && std::fflush(pFile->index) == 0 ? 1 : 0;
}

KXAPI int KXbioReadIdxAt(SpvFile *pFile, int iSlot, int64_t *pnOffset) {
  if (!pFile || !pFile->index || iSlot < 0 || !pnOffset) return 0;
  unsigned char slot[8];
  // The seek is also what allows a read after a write on the same update stream. *pnOffset is set
  // only when all 8 bytes arrived.
  if (fseeko(pFile->index, static_cast<off_t>(iSlot) * 8, SEEK_SET) != 0 ||
      std::fread(slot, 1, 8, pFile->index) != 8)
    return 0;
  *pnOffset = static_cast<std::int64_t>(get_le(slot, 8));
  return 1;
}

// The record buffer is a std::vector; running out of memory ends here as 0 instead of leaving the
// API as an exception.
KXAPI int KXbioWriteSPVAt(SpvFile *pFile, int64_t nOffset, KXspv *pSpv) {
  try {
    return write_record(pFile, nOffset, pSpv);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

// The offset is the end of the data file, but the slot still comes from nRecordIndex, which the
// caller must set. On an appending store it has to equal KXbioGetSPVCount.
KXAPI int KXbioAppendSPV(SpvFile *pFile, KXspv *pSpv) {
  if (!pFile || !pFile->data) return 0;
  const std::int64_t end = end_of(pFile->data);
  return end < 0 ? 0 : KXbioWriteSPVAt(pFile, end, pSpv);
}

namespace {

int read_record(SpvFile *pFile, int nOffset, KXspv *pSpv) {
  if (!pFile || !pFile->data || !pSpv || nOffset < 0) return 0;
  unsigned char head[kHeaderBytes];
  if (fseeko(pFile->data, static_cast<off_t>(nOffset), SEEK_SET) != 0) return 0;
  const std::size_t got = std::fread(head, 1, kHeaderBytes, pFile->data);
  // A cut header leaves the vector untouched and returns the whole fields present: 20 bytes give
  // 3, since the fourth field would end at 24.
  if (got < static_cast<std::size_t>(kHeaderBytes)) return items_within(got, 0);
  const int nnz = static_cast<std::int32_t>(static_cast<std::uint32_t>(get_le(head, 4)));
  const int entries = nnz > 0 ? nnz : 0;
  // The record must fit the vector it is read into.
  if (entries > pSpv->nCapacity || (entries > 0 && (!pSpv->paiIndices || !pSpv->padValues)))
    return 0;
  // From here on the vector is changed, even if the body turns out short.
  pSpv->nNnz = nnz;
  pSpv->nRecordIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(get_le(head + 4, 4)));
  pSpv->dValue1 = get_double(head + 8);
  pSpv->dValue2 = get_double(head + 16);
  pSpv->dValue3 = get_double(head + 24);
  if (entries == 0) return 0;
  std::vector<unsigned char> body(12 * static_cast<std::size_t>(entries));
  const std::size_t bodyGot = std::fread(body.data(), 1, body.size(), pFile->data);
  // Only entries that arrived whole are stored; later ones keep their old contents while nNnz
  // already holds the full count. Callers detect a short record by a result below 5 + 2 * nNnz.
  for (int k = 0; k < entries && 4 * static_cast<std::size_t>(k + 1) <= bodyGot; ++k)
    pSpv->paiIndices[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(get_le(&body[4 * k], 4)));
  for (int k = 0; k < entries && 4 * static_cast<std::size_t>(entries) + 8 * (k + 1) <= bodyGot; ++k)
    pSpv->padValues[k] = get_double(&body[4 * entries + 8 * k]);
  return items_within(kHeaderBytes + bodyGot, nnz);
}

}  // namespace

KXAPI int KXbioReadSPVAt(SpvFile *pFile, int nOffset, KXspv *pSpv) {
  try {
    return read_record(pFile, nOffset, pSpv);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
