// Name-to-index hash table.
//
// A NameHash maps zero-terminated names to the index at which each was first stored
// (0, 1, 2, ... in insertion order) and to a value that the caller stores with it.
// The names themselves live in two arrays that belong to the table's owner: an array
// of name pointers and one text pool in which the names lie one after another in
// index order, each followed by its zero byte.  The owner hands the addresses of its
// two variables to io_hash_create and io_hash_insert; whenever the table moves an
// array it writes the new pointer back through those addresses.  io_hash_free
// releases only the table's own buckets and nodes; the owner frees the names.
//
// An owner may shrink its two arrays to their used sizes and store the new pointers
// and sizes in the table's names, text, name_capacity and text_capacity, provided
// entry 0 of names stays the start of text and the names keep following one another.
//
// The bucket count is fixed at creation (no rehashing), so callers pass a good
// estimate of the number of names.
#pragma once

#include <cstddef>
#include <cstdint>

struct HashNode {
  std::uint32_t name_index;  // index into names
  std::int32_t value;        // the caller's value stored with the name
  std::int32_t next;         // next node of the chain, -1 at the end
};

struct NameHash {
  std::uint32_t collisions;    // chain steps past non-matching nodes (statistic)
  std::uint32_t count;         // names stored; the next name receives this index
  std::uint32_t bucket_count;
  std::uint32_t last_bucket;   // bucket of the key hashed last
  char **names;                // entry i points at name i inside text
  char *text;                  // the text pool
  std::uint32_t name_capacity;
  std::uint32_t text_capacity;
  std::uint32_t text_used;
  std::int32_t *heads;         // first node of each bucket's chain, -1 when empty
  std::int32_t last_node;      // last node visited by the latest search; -1 for an empty bucket
  HashNode *nodes;
  std::int32_t node_capacity;
  std::int32_t nodes_used;
};

// io_hash_insert results besides a name index (>= 0).
constexpr int IO_HASH_PRESENT = -1;      // the name is already stored; nothing changed
constexpr int IO_HASH_NO_MEMORY = -2001;  // growing the storage failed; nothing changed
constexpr int IO_HASH_BAD_CALL = -2015;   // null table, name or owner address, or a table not created

// Sets every field to zero or null and last_node to -1; frees nothing.  A record is
// cleared before it is created.
void io_hash_clear(NameHash *table);

// Sets up an empty table for about `expected` names and gives the owner a name array
// of bucket_count entries and a text pool of 8 bytes per bucket.  Both owner variables
// must hold null on entry.  Returns 0, 2001 when memory runs out (what was obtained
// stays in the table for io_hash_free, or with the owner), or 2015 for a null
// argument or an owner variable that already holds an array (left untouched).
int io_hash_create(NameHash *table, char ***ownerNames, char **ownerText, std::uint32_t expected);

// Index of key, writing its stored value to *value; -1 when key is null or absent.
// value may be null when only the index is wanted.
int io_hash_lookup(NameHash *table, const char *key, int *value);

// Stores key with value and returns its new index (the number of names stored
// before).  Returns IO_HASH_PRESENT when key is already stored (the first value
// stays), IO_HASH_NO_MEMORY when growing fails, IO_HASH_BAD_CALL for bad arguments;
// in all three cases the table and the stored names are unchanged.
int io_hash_insert(NameHash *table, const char *key, int value, char ***ownerNames,
                   char **ownerText);

// Releases the buckets and the node pool (not the owner's names or text).  Returns 0,
// or 2015 for a null record.  The record must be cleared and created again before
// further use.
int io_hash_free(NameHash *table);

// Null-safe comparisons of names and keywords, bytes taken as unsigned.
// io_hash_keycmp: -1 when either is null; else 0 equal, -1 when a sorts first, 1 when b does.
int io_hash_keycmp(const char *a, const char *b);
// io_hash_keycmp_n: -1 when either is null; else compares at most n bytes, stopping
// after a zero byte, and returns the sign-carrying difference of the first differing byte.
int io_hash_keycmp_n(const char *a, const char *b, std::size_t n);
