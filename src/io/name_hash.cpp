/*
 * Stores names in a text pool and finds them through a chained hash table whose links are indexes
 * into one node array, so the array can move when it grows. Creation sizes the buckets once; later
 * inserts enlarge the names, text and nodes but never rehash. Insertion first searches for the
 * key, and that search leaves in the table the bucket and chain tail where the new node is then
 * linked. The names array and text pool are shared with the owner, whose pointers are rewritten
 * when a growth moves them, while the buckets and nodes belong to the table.
 */
#include "io/name_hash.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"

namespace {

// alloc_nodes reserves three ints for each node, so a fourth field or padding would make the array
// too short for its indexes.
static_assert(sizeof(HashNode) == 3 * sizeof(int), "a node is three ints");

// Bucket counts; a table always uses one of these.
constexpr std::uint32_t kPrimes[] = {
    29,      229,     883,     1671,    2791,    4801,    8629,    15289,   25303,
    34843,   65269,   99709,   129403,  147673,  166669,  201403,  222163,  242729,
    261431,  303491,  320237,  402761,  501131,  602309,  701507,  800999,  900551,
    1000619, 1100837, 1200359, 1500007, 2000003, 3000017, 4000037, 4500007, 5000011,
    6000011, 7000003, 8000009, 9000011, 9999991};

// Name offsets are kept as signed 32-bit distances when names are re-pointed, so the
// text pool never grows past this size.
constexpr std::uint64_t kMaxText = INT32_MAX;

// Takes the first listed prime not below expected, so the list must stay ascending: 1000 gives
// 1671 and 229 gives 229. Beyond the last prime the chains just get longer.
std::uint32_t bucket_count_for(std::uint32_t expected) {
  for (std::uint32_t p : kPrimes)
    if (p >= expected) return p;
  return kPrimes[sizeof(kPrimes) / sizeof(kPrimes[0]) - 1];
}

// ELF symbol hash, with each byte taken as a signed value.
std::uint32_t hash_of(const char *key) {
  std::uint32_t h = 0;
  for (const char *s = key; *s != '\0'; ++s) {
    // The sign matters for bytes above 127: 0xE9 counts as -23 and wraps in the unsigned sum. An
    // unsigned read would put such names in other buckets.
    const std::int32_t c = static_cast<std::int8_t>(*s);
    h = (h << 4) + static_cast<std::uint32_t>(c);
    // Folds the top four bits back into the low byte and clears them, so h stays below 2^28 and
    // the next shift by 4 loses nothing. "AB" gives 65, then 65 * 16 + 66 = 1106.
    const std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h = (h ^ (g >> 24)) & ~g;
  }
  return h;
}

// Node of key in its bucket's chain, or -1.  Leaves last_bucket at the key's bucket
// and last_node at the chain's tail when the key is absent (-1 for an empty bucket).
std::int32_t search(NameHash *t, const char *key) {
  const std::uint32_t bucket = hash_of(key) % t->bucket_count;
  t->last_bucket = bucket;
  std::int32_t node = t->heads[bucket];
  if (node == -1) {
    t->last_node = -1;
    return -1;
  }
  while (node != -1) {
    const HashNode &n = t->nodes[node];
    if (std::strcmp(key, t->names[n.name_index]) == 0) return node;
    // Counts nodes passed over by lookups as well as inserts.
    t->collisions++;
    t->last_node = node;
    node = n.next;
  }
  return -1;
}

int alloc_nodes(HashNode **p, std::uint64_t n) {
  int *raw = nullptr;
  int rc = mem_calloc_ints(&raw, 3 * n, MEM_HERE);
  *p = reinterpret_cast<HashNode *>(raw);
  return rc;
}

// The growth steps below build the larger array beside the old one and only then
// swap it in, so a failure leaves the table and the owner's names as they were.

int grow_names(NameHash *t, char ***ownerNames) {
  // Room grows by a fixed 100 entries, for example from 229 to 329, so a table created for far too
  // few names comes here again after every 100 inserts.
  const std::uint64_t cap = static_cast<std::uint64_t>(t->name_capacity) + 100;
  if (cap > INT32_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  char **names = t->names;
  if (mem_rebase_strings(&names, t->text, t->count, cap) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  t->names = names;
  *ownerNames = names;
  t->name_capacity = static_cast<std::uint32_t>(cap);
  return 0;
}

int grow_text(NameHash *t, std::size_t len, char **ownerText) {
  // The key's length is part of the new size, so one growth is enough for a key of whatever length
  // passes the limit below.
  const std::uint64_t cap = static_cast<std::uint64_t>(t->text_capacity) + len + 801;
  if (cap > kMaxText) return KXERR_NOT_ENOUGH_MEMORY;
  char *fresh = nullptr;
  if (mem_calloc_chars(&fresh, cap, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  char *old = t->text;
  if (t->text_used > 0) std::memcpy(fresh, old, t->text_used);
  // Entry 0 is the start of the pool; every name keeps its distance from it.
  for (std::uint32_t i = 0; i < t->count; ++i) t->names[i] = fresh + (t->names[i] - old);
  // The old pool has to live until here, because the loop measures distances from its address.
  mem_free(&old);
  t->text = fresh;
  *ownerText = fresh;
  t->text_capacity = static_cast<std::uint32_t>(cap);
  return 0;
}

int grow_nodes(NameHash *t) {
  // Adds a tenth plus 100000: 6000 nodes become 106600. The fixed part lets a capacity of 0 grow
  // too.
  const std::uint64_t cap = static_cast<std::uint64_t>(t->node_capacity) +
                            static_cast<std::uint64_t>(t->node_capacity) / 10 + 100000;
  if (cap > INT32_MAX) return KXERR_NOT_ENOUGH_MEMORY;
  HashNode *fresh = nullptr;
  if (alloc_nodes(&fresh, cap) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (t->nodes_used > 0)
    std::memcpy(fresh, t->nodes, static_cast<std::size_t>(t->nodes_used) * sizeof(HashNode));
  mem_free(&t->nodes);
  t->nodes = fresh;
  t->node_capacity = static_cast<std::int32_t>(cap);
  return 0;
}

}  // namespace

// Frees nothing, so calling it on a filled table would lose the buckets and nodes. The zero bucket
// count makes lookup and insert refuse the table until it is created.
void io_hash_clear(NameHash *table) {
  if (table == nullptr) return;
  table->collisions = 0;
  table->count = 0;
  table->bucket_count = 0;
  table->last_bucket = 0;
  table->names = nullptr;
  table->text = nullptr;
  table->name_capacity = 0;
  table->text_capacity = 0;
  table->text_used = 0;
  table->heads = nullptr;
  table->last_node = -1;
  table->nodes = nullptr;
  table->node_capacity = 0;
  table->nodes_used = 0;
}

int io_hash_create(NameHash *table, char ***ownerNames, char **ownerText, std::uint32_t expected) {
  if (table == nullptr || ownerNames == nullptr || ownerText == nullptr) return KXERR_INTERNAL_ERROR;
  // The owner's variables must be empty: the table creates the arrays it fills.
  if (*ownerNames != nullptr || *ownerText != nullptr) return KXERR_INTERNAL_ERROR;
  table->names = nullptr;
  table->text = nullptr;

  table->bucket_count = bucket_count_for(expected);
  table->last_node = -1;
  if (mem_malloc_ints(&table->heads, table->bucket_count, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  // An empty bucket needs -1 because 0 is the index of a real node.
  for (std::uint32_t b = 0; b < table->bucket_count; ++b) table->heads[b] = -1;

  table->nodes_used = 0;
  // Starts with fewer nodes than expected for large tables: 50000 gives 5000 + 1000 = 6000, while
  // 1000 gets all 1000.
  const std::uint64_t byCount = (static_cast<std::uint64_t>(expected) + 1) / 10 + 1000;
  const std::uint64_t nodes = expected < byCount ? expected : byCount;
  table->node_capacity = static_cast<std::int32_t>(nodes);
  if (alloc_nodes(&table->nodes, nodes) != 0) {
    table->node_capacity = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }

  if (mem_calloc_strings(ownerNames, table->bucket_count, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  table->names = *ownerNames;
  table->name_capacity = table->bucket_count;

  const std::uint64_t textBytes = 8ull * table->bucket_count;
  if (mem_calloc_chars(ownerText, textBytes, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  table->text = *ownerText;
  table->text_capacity = static_cast<std::uint32_t>(textBytes);

  table->last_node = -1;
  table->count = 0;
  table->text_used = 0;
  table->collisions = 0;
  table->last_bucket = 0;
  return 0;
}

// Returns the name's index, not its stored value, and -1 for both an absent key and unusable
// arguments; *value is then left untouched. Even a lookup writes the search fields of the table,
// so concurrent lookups on one table need a lock.
int io_hash_lookup(NameHash *table, const char *key, int *value) {
  if (table == nullptr || key == nullptr || table->heads == nullptr || table->bucket_count == 0)
    return -1;
  const std::int32_t node = search(table, key);
  if (node < 0) return -1;
  if (value != nullptr) *value = table->nodes[node].value;
  return static_cast<int>(table->nodes[node].name_index);
}

int io_hash_insert(NameHash *table, const char *key, int value, char ***ownerNames,
                   char **ownerText) {
  if (table == nullptr || key == nullptr || ownerNames == nullptr || ownerText == nullptr ||
      table->heads == nullptr || table->bucket_count == 0)
    return IO_HASH_BAD_CALL;
  // A duplicate keeps its first value and uses no space. No other search may run between this one
  // and the linking below, which relies on last_bucket and last_node.
  if (search(table, key) >= 0) return IO_HASH_PRESENT;

  // Make room first and store afterwards, so that a failed growth leaves no trace.
  const std::size_t len = std::strlen(key);
  if (len >= kMaxText) return IO_HASH_NO_MEMORY;
  if (table->count >= table->name_capacity && grow_names(table, ownerNames) != 0)
    return IO_HASH_NO_MEMORY;
  // The strict comparison leaves a byte for the terminator: with 232 bytes and 228 used, a key of
  // 3 fits, while a key of 4 grows the pool to 1037.
  if (!(table->text_capacity > table->text_used + static_cast<std::uint64_t>(len)) &&
      grow_text(table, len, ownerText) != 0)
    return IO_HASH_NO_MEMORY;
  // If this fails, room gained by the two growths above stays; it is only spare capacity. The
  // saved tail remains valid after success, since nodes keep their indexes.
  if (table->nodes_used >= table->node_capacity && grow_nodes(table) != 0)
    return IO_HASH_NO_MEMORY;
  if (table->nodes == nullptr) {
    std::fputs("currnode is NULL\n", stdout);
    return IO_HASH_BAD_CALL;
  }

  char *place = table->text + table->text_used;
  std::memcpy(place, key, len + 1);
  table->names[table->count] = place;
  table->text_used += static_cast<std::uint32_t>(len + 1);

  const std::int32_t node = table->nodes_used++;
  if (table->last_node == -1)
    table->heads[table->last_bucket] = node;
  else
    table->nodes[table->last_node].next = node;  // chains keep insertion order
  HashNode &n = table->nodes[node];
  n.name_index = table->count;
  n.value = value;
  // The end of the chain must be written explicitly, as a next of 0 would lead to node 0.
  n.next = -1;
  table->count++;
  return static_cast<int>(n.name_index);
}

// The names and text are left alone, as they stay with the owner.
int io_hash_free(NameHash *table) {
  if (table == nullptr) return KXERR_INTERNAL_ERROR;
  mem_free(&table->heads);
  mem_free(&table->nodes);
  table->node_capacity = 0;
  table->nodes_used = 0;
  return 0;
}

// Reduces strcmp's result to -1, 0 or 1. A null argument gives -1 on either side, even when both
// are null, so nulls have no consistent order.
int io_hash_keycmp(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return -1;
  const int c = std::strcmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Unlike the full comparison, this passes on strncmp's result, of which only the sign has meaning.
int io_hash_keycmp_n(const char *a, const char *b, std::size_t n) {
  if (a == nullptr || b == nullptr) return -1;
  return std::strncmp(a, b, n);
}
