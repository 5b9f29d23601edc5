// Ordered set of caller-defined items in a threaded, height-balanced binary tree.
//
// The caller supplies everything that depends on the items: the key order, how an
// item yields its key, how the tree makes and disposes of its own copy of an item,
// how an item's contents are copied out, and where memory comes from.  Empty child
// links are threads to the in-order neighbours, so walking the set in key order from
// any node needs neither a stack nor parent links.
//
// The header node stands before the first and after the last item: its right link
// points to itself (as a child link), and its left link is the root, or points to the
// header itself as a thread when the tree is empty.  The smallest node's left thread
// and the largest node's right thread point at the header.
#pragma once

#include <cstddef>
#include <cstdint>

// Negative when key a orders before key b, 0 when equal, positive after.
typedef int (*AvlCompareFn)(const void *a, const void *b);
// The key of an item; may be the item itself.
typedef const void *(*AvlKeyFn)(const void *item);
// The tree's own copy of an item, or null on failure.
typedef void *(*AvlCopyFn)(const void *item);
// Disposes of an item copy that the tree owns.
typedef void (*AvlReleaseFn)(void *item);
// Copies the contents of a tree item into caller storage; returns the destination.
typedef void *(*AvlDuplicateFn)(void *destination, const void *source);
// Memory for the tree record and its nodes; null on failure.
typedef void *(*AvlAllocFn)(std::size_t bytes);
typedef void (*AvlDeallocFn)(void *block);

struct AvlNode {
  void *item;            // the tree's copy of the item (null in the header)
  AvlNode *left;         // child when leftIsChild, else thread to the predecessor
  AvlNode *right;        // child when rightIsChild, else thread to the successor
  std::int8_t balance;   // left height minus right height: +1, 0 or -1
  std::uint8_t leftIsChild;
  std::uint8_t rightIsChild;
};

struct AvlTree {
  AvlNode *header;
  AvlCompareFn compare;
  AvlKeyFn key;
  AvlCopyFn copy;
  AvlReleaseFn release;      // may be null: nothing to dispose of
  AvlDuplicateFn duplicate;  // may be null: avl_get_item then gives null
  AvlAllocFn alloc;
  AvlDeallocFn dealloc;
  std::int32_t count;
};

// A new empty tree, or null when memory runs out or a required function (compare,
// key, copy, alloc, dealloc) is missing.
AvlTree *avl_create(AvlCompareFn compare, AvlKeyFn key, AvlCopyFn copy, AvlReleaseFn release,
                    AvlDuplicateFn duplicate, AvlAllocFn alloc, AvlDeallocFn dealloc);

// Stores a copy of the item.  When an item with an equal key is present it stays
// (replace 0) or is replaced by a copy of the new one (replace nonzero).  Returns the
// node holding the key after the call, or null when memory or the copy fails; the
// tree is then unchanged.
AvlNode *avl_insert(AvlTree *tree, const void *item, int replace);

// The node whose item's key compares equal to key, or null.
AvlNode *avl_find(const AvlTree *tree, const void *key);

// Removes the item with the given key: 1 when removed, 0 when absent or empty.
// The removal may move another item into a different node, so node pointers other
// than the removed one must be found again afterwards.
int avl_delete(AvlTree *tree, const void *key);

// Replaces the node's item by a copy of item: 0 done; 1 the copy failed (the node is
// unchanged); 2 the node is the header or the keys do not compare equal.
int avl_replace_item(AvlTree *tree, AvlNode *node, const void *item);

// duplicate(destination, node's item); null for the header or a null node.
void *avl_get_item(const AvlTree *tree, const AvlNode *node, void *destination);

// In-order successor (the header gives the first node); null after the last node.
AvlNode *avl_next(const AvlNode *node);
// In-order predecessor (the header gives the last node); null before the first node.
AvlNode *avl_prev(const AvlNode *node);

AvlNode *avl_header(const AvlTree *tree);
std::int32_t avl_count(const AvlTree *tree);

// Releases every item and returns every node; the tree is left empty.
void avl_clear(AvlTree *tree);
// As avl_clear, then returns the header and the tree record.  A null tree is ignored.
void avl_destroy(AvlTree *tree);
