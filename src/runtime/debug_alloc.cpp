#include "runtime/debug_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Block layout for a request of s bytes, with r = s rounded down to a multiple of 8:
//   offset 0       int32 -s
//   offset 4       int32 -(slot + 1)
//   offset 8       the caller's s bytes
//   offset 16 + r  int32 -1
//   offset 20 + r  int32 -s
// and r + 40 bytes in all.

namespace {

constexpr std::int64_t kInitialSlots = 10000;
constexpr std::size_t kLargestRequest = 0x7fffffc0;  // s must fit the int32 guards

struct DbgTable {
  std::int64_t capacity;
  std::int64_t nextSlot;
  std::int32_t liveCount;
  std::int32_t freeCount;
  char **block;
  std::int64_t *size;
  std::int64_t *line;
  char **file;
  std::int32_t *live;
  std::int32_t *freeStack;
  std::uint32_t peak;
};

DbgTable g_table = {};

std::size_t rounded(std::size_t s) { return s & ~static_cast<std::size_t>(7); }

std::int32_t *header_of(char *block) { return reinterpret_cast<std::int32_t *>(block); }
std::int32_t *trailer_of(char *block, std::size_t s) {
  return reinterpret_cast<std::int32_t *>(block + 16 + rounded(s));
}

unsigned low32(const void *p) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

void write_guards(char *block, std::size_t s, std::int64_t slot) {
  std::int32_t *h = header_of(block);
  h[0] = -static_cast<std::int32_t>(s);
  h[1] = -static_cast<std::int32_t>(slot + 1);
  std::int32_t *t = trailer_of(block, s);
  t[0] = -1;
  t[1] = -static_cast<std::int32_t>(s);
}

void print_entry_place(std::int64_t slot) {
  const char *file = g_table.file[slot] ? g_table.file[slot] : "";
  std::printf("\n srcfile=%s ", file);
  std::printf("\n lineno=%u ", static_cast<unsigned>(g_table.line[slot]));
}

void print_call(const char *op, const char *label) {
  std::printf("\n Function call:%s ", op);
  if (label) std::printf("\n Where:%s ", label);
}

// Verifies the header and trailer of a block.  Returns 0 when both hold, 1 when the
// header is damaged (the slot cannot be trusted), 2 when only the trailer is.
int verify(char *block, const char *op, const char *label, std::int64_t *slotOut) {
  const std::int32_t *h = header_of(block);
  std::int64_t s = -static_cast<std::int64_t>(h[0]);
  std::int64_t slot = -static_cast<std::int64_t>(h[1]) - 1;
  bool inRange = slot >= 0 && slot < g_table.capacity;
  if (!inRange || s < 1 || g_table.block[slot] != block) {
    print_call(op, label);
    if (!inRange) {
      std::printf("\n MEM FAULT overwritten guard num=%d maxblock=%u size=%d %u ",
                  static_cast<int>(slot), static_cast<unsigned>(g_table.capacity),
                  static_cast<int>(s), low32(block));
    } else {
      std::printf("\n MEM FAULT overwritten guard num=%d maxblock=%u size=%d %u %u",
                  static_cast<int>(slot), static_cast<unsigned>(g_table.capacity),
                  static_cast<int>(s), low32(block), low32(g_table.block[slot]));
      print_entry_place(slot);
    }
    std::fflush(stdout);
    return 1;
  }
  *slotOut = slot;
  // The trailer is read where the table's size puts it, which lies inside the block
  // whatever the header says.
  std::int64_t stored = g_table.size[slot];
  const std::int32_t *t = trailer_of(block, static_cast<std::size_t>(stored));
  if (t[0] != -1 || t[1] != -s || s != stored) {
    print_call(op, label);
    std::printf("\n MEM FAULT overwritten end guard num=%d maxblock=%u size=%u stored_size=%u",
                static_cast<int>(slot), static_cast<unsigned>(g_table.capacity),
                static_cast<unsigned>(s), static_cast<unsigned>(stored));
    std::printf("\n end_num=%d end_size=%d", t[0], t[1]);
    print_entry_place(slot);
    std::fflush(stdout);
    return 2;
  }
  return 0;
}

void update_peak() {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < g_table.liveCount; ++i) sum += g_table.size[g_table.live[i]];
  std::uint32_t now = sum > 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(sum);
  if (now > g_table.peak) g_table.peak = now;
}

char *copy_text(const char *s) {
  if (!s) s = "";
  std::size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

void report_table_failure() {
  std::printf("Cannot allocate memory for dbg\n");
  std::fflush(stdout);
}

// Takes a slot for a new block: a released one first, else the next; grows the table
// when it is full.  -1 when the table cannot grow.
std::int64_t take_slot() {
  if (g_table.freeCount > 0) return g_table.freeStack[--g_table.freeCount];
  if (g_table.nextSlot == g_table.capacity && dbg_table_grow() != 0) return -1;
  return g_table.nextSlot++;
}

void give_back_slot(std::int64_t slot) {
  g_table.freeStack[g_table.freeCount++] = static_cast<std::int32_t>(slot);
}

void *allocate(std::size_t bytes, bool zeroed, const char *file, long line) {
  if (bytes == 0 || bytes > kLargestRequest) return nullptr;
  if (g_table.capacity == 0 && dbg_table_init() != 0) {
    report_table_failure();
    return nullptr;
  }
  std::size_t total = dbg_block_bytes(bytes);
  char *block = static_cast<char *>(zeroed ? std::calloc(total, 1) : std::malloc(total));
  if (!block) return nullptr;
  char *fileCopy = copy_text(file);
  if (!fileCopy) {
    std::free(block);
    return nullptr;
  }
  std::int64_t slot = take_slot();
  if (slot < 0) {
    report_table_failure();
    std::free(fileCopy);
    std::free(block);
    return nullptr;
  }
  write_guards(block, bytes, slot);
  g_table.block[slot] = block;
  g_table.size[slot] = static_cast<std::int64_t>(bytes);
  g_table.line[slot] = line;
  g_table.file[slot] = fileCopy;
  g_table.live[g_table.liveCount++] = static_cast<std::int32_t>(slot);
  update_peak();
  return block + 8;
}

void clear_slot(std::int64_t slot) {
  std::free(g_table.file[slot]);
  g_table.file[slot] = nullptr;
  g_table.block[slot] = nullptr;
  g_table.size[slot] = 0;
  g_table.line[slot] = 0;
}

template <typename T> bool grow_array(T **a, std::int64_t oldCap, std::int64_t newCap) {
  T *p = static_cast<T *>(std::realloc(*a, static_cast<std::size_t>(newCap) * sizeof(T)));
  if (!p) return false;
  std::memset(p + oldCap, 0, static_cast<std::size_t>(newCap - oldCap) * sizeof(T));
  *a = p;
  return true;
}

}  // namespace

std::size_t dbg_block_bytes(std::size_t bytes) { return rounded(bytes) + 40; }

int dbg_table_init() {
  if (g_table.capacity != 0) return 0;
  DbgTable t = {};
  std::size_t n = static_cast<std::size_t>(kInitialSlots);
  t.block = static_cast<char **>(std::calloc(n, sizeof(char *)));
  t.size = static_cast<std::int64_t *>(std::calloc(n, sizeof(std::int64_t)));
  t.line = static_cast<std::int64_t *>(std::calloc(n, sizeof(std::int64_t)));
  t.file = static_cast<char **>(std::calloc(n, sizeof(char *)));
  t.live = static_cast<std::int32_t *>(std::calloc(n, sizeof(std::int32_t)));
  t.freeStack = static_cast<std::int32_t *>(std::calloc(n, sizeof(std::int32_t)));
  if (!t.block || !t.size || !t.line || !t.file || !t.live || !t.freeStack) {
    std::free(t.block);
    std::free(t.size);
    std::free(t.line);
    std::free(t.file);
    std::free(t.live);
    std::free(t.freeStack);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  t.capacity = kInitialSlots;
  g_table = t;
  return 0;
}

int dbg_table_grow() {
  if (g_table.capacity == 0) return dbg_table_init();
  std::int64_t oldCap = g_table.capacity;
  std::int64_t newCap = oldCap * 2;
  if (newCap > 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  // Arrays that did grow stay larger when a later one fails; the capacity is raised
  // only when all have grown.
  if (!grow_array(&g_table.block, oldCap, newCap) || !grow_array(&g_table.size, oldCap, newCap) ||
      !grow_array(&g_table.line, oldCap, newCap) || !grow_array(&g_table.file, oldCap, newCap) ||
      !grow_array(&g_table.live, oldCap, newCap) ||
      !grow_array(&g_table.freeStack, oldCap, newCap))
    return KXERR_NOT_ENOUGH_MEMORY;
  g_table.capacity = newCap;
  return 0;
}

void dbg_table_release() {
  if (g_table.file)
    for (std::int64_t i = 0; i < g_table.nextSlot; ++i) std::free(g_table.file[i]);
  std::free(g_table.block);
  std::free(g_table.size);
  std::free(g_table.line);
  std::free(g_table.file);
  std::free(g_table.live);
  std::free(g_table.freeStack);
  g_table = DbgTable{};
}

void *dbg_calloc(std::size_t count, std::size_t size, const char *file, long line) {
  if (size != 0 && count > kLargestRequest / size) return nullptr;
  return allocate(count * size, true, file, line);
}

void *dbg_malloc(std::size_t bytes, const char *file, long line) {
  return allocate(bytes, false, file, line);
}

int dbg_free(void *p, const char *file, long line) {
  if (!p) return 0;
  char *block = static_cast<char *>(p) - 8;
  char op[512];
  std::snprintf(op, sizeof op, "free in file=%s line=%u", file ? file : "",
                static_cast<unsigned>(line));
  std::int64_t slot = -1;
  int check = verify(block, op, nullptr, &slot);
  if (check == 1) return DBG_FAULT;
  int status = check == 0 ? 0 : DBG_FAULT;
  std::int32_t pos = -1;
  for (std::int32_t i = 0; i < g_table.liveCount; ++i)
    if (g_table.live[i] == slot) {
      pos = i;
      break;
    }
  if (pos < 0) {
    print_call("free", nullptr);
    std::printf("\n MEM FAULT ptr=%u not found in list num=%d", low32(block),
                static_cast<int>(slot));
    std::fflush(stdout);
    status = DBG_FAULT;
  } else {
    g_table.live[pos] = g_table.live[--g_table.liveCount];
  }
  give_back_slot(slot);
  clear_slot(slot);
  std::free(block);
  return status;
}

void *dbg_realloc(void *p, std::size_t bytes, const char *file, long line) {
  if (!p) return dbg_malloc(bytes, file, line);
  if (bytes == 0) {
    dbg_free(p, file, line);
    return nullptr;
  }
  char *block = static_cast<char *>(p) - 8;
  std::int64_t slot = -1;
  if (verify(block, "realloc", nullptr, &slot) != 0) return nullptr;
  if (bytes > kLargestRequest) return nullptr;
  char *fileCopy = copy_text(file);
  if (!fileCopy) return nullptr;
  char *moved = static_cast<char *>(std::realloc(block, dbg_block_bytes(bytes)));
  if (!moved) {
    std::free(fileCopy);
    return nullptr;
  }
  write_guards(moved, bytes, slot);
  std::free(g_table.file[slot]);
  g_table.block[slot] = moved;
  g_table.size[slot] = static_cast<std::int64_t>(bytes);
  g_table.line[slot] = line;
  g_table.file[slot] = fileCopy;
  update_peak();
  return moved + 8;
}

int dbg_scan(const char *label) {
  int status = 0;
  for (std::int32_t i = 0; i < g_table.liveCount; ++i) {
    std::int64_t slot = g_table.live[i];
    char *block = g_table.block[slot];
    std::int64_t checked;
    if (!block || verify(block, "scan mem", label, &checked) != 0) status = DBG_FAULT;
  }
  return status;
}

int dbg_leak_check(const char *) {
  int status = 0;
  for (std::int32_t i = 0; i < g_table.liveCount; ++i) {
    std::int64_t slot = g_table.live[i];
    char *block = g_table.block[slot];
    if (!block) {
      std::printf("\n NULL pointer in MEM list");
      status = DBG_FAULT;
      continue;
    }
    std::int64_t checked;
    if (verify(block, "LeakCheck", nullptr, &checked) != 0) status = DBG_FAULT;
    std::printf("Leaked %d bytes in pointer %p from %s::%d\n",
                static_cast<int>(g_table.size[slot]), static_cast<void *>(block + 8),
                g_table.file[slot] ? g_table.file[slot] : "", static_cast<int>(g_table.line[slot]));
  }
  std::fflush(stdout);
  return status;
}

std::uint32_t dbg_peak_bytes() {
  update_peak();
  return g_table.peak;
}

long dbg_block_slot(const void *p) {
  if (!p) return -1;
  if (g_table.capacity == 0) return 0;
  const std::int32_t *h = reinterpret_cast<const std::int32_t *>(static_cast<const char *>(p) - 8);
  return static_cast<long>(-static_cast<std::int64_t>(h[1]) - 1);
}

void dbg_print_block(const void *, int livePos) {
  if (livePos < 0 || livePos >= g_table.liveCount) return;
  std::int64_t slot = g_table.live[livePos];
  char *block = g_table.block[slot];
  if (!block) return;
  const char *file = g_table.file[slot] ? g_table.file[slot] : "";
  const char *bs = std::strrchr(file, '\\');
  if (bs) file = bs + 1;
  const std::int32_t *h = header_of(block);
  std::printf("block=%d (0x%x), bytes=%d, lineno=%d, srcfile=%s, ibuf[0]=%d, ibuf[1]=%d\n",
              static_cast<int>(slot), low32(block), static_cast<int>(g_table.size[slot]),
              static_cast<int>(g_table.line[slot]), file, h[0], h[1]);
  std::fflush(stdout);
}
