// Debug allocator: a diagnostic heap for developers.  Each block carries guard words
// before and after the caller's bytes and is entered in a process-wide table with its
// size, source file and line, so that freeing, re-sizing, a scan of all live blocks
// and a leak check can name the block that was overwritten.  The table has no lock:
// use it from one thread.
//
// A damaged guard is reported on standard output and as the status of the call
// (DBG_FAULT); it never ends the process.  A block whose header is damaged is left
// alone, since its table entry cannot be trusted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kavor.h"

// Status of a call that found a damaged guard or a broken table.
constexpr int DBG_FAULT = KXERR_INTERNAL_ERROR;

void *dbg_calloc(std::size_t count, std::size_t size, const char *file, long line);
void *dbg_malloc(std::size_t bytes, const char *file, long line);
// Null on failure or on a damaged block; the block is then left as it was.
void *dbg_realloc(void *p, std::size_t bytes, const char *file, long line);
// 0, or DBG_FAULT when the block's guards or table entry are damaged.  A block with a
// damaged trailer is still released; one with a damaged header is not.
int dbg_free(void *p, const char *file, long line);

// Verify every live block; 0 when all guards hold, else DBG_FAULT.
int dbg_scan(const char *label);
// Verify and report every live block as leaked; 0 when all guards hold, else DBG_FAULT.
int dbg_leak_check(const char *label);

std::uint32_t dbg_peak_bytes();
// Slot number of a block from its header; 0 when the table is empty, -1 for null.
long dbg_block_slot(const void *p);
void dbg_print_block(const void *unused, int livePos);

// Table lifetime: 0, or 2001 when the table cannot be allocated.
int dbg_table_init();
int dbg_table_grow();
void dbg_table_release();

// Bytes of the underlying block for a request of `bytes` (guards included).
std::size_t dbg_block_bytes(std::size_t bytes);
