#include "runtime/avl.h"

namespace {

// Deepest path that a deletion records, header included.  An AVL tree of n nodes is
// at most 1.4405 log2(n + 2) levels high, i.e. 45 levels for the 2^31 - 1 items that
// the count can hold, so this bound is never reached by a valid tree.
constexpr int kMaxPath = 64;

inline bool is_header(const AvlNode *n) { return n->right == n; }

inline int compare_keys(const AvlTree *t, const void *key, const AvlNode *n) {
  return t->compare(key, t->key(n->item));
}

// A fresh unlinked node holding a copy of item, or null.
AvlNode *new_node(AvlTree *t, const void *item) {
  AvlNode *n = static_cast<AvlNode *>(t->alloc(sizeof(AvlNode)));
  if (n == nullptr) return nullptr;
  n->left = n->right = nullptr;
  n->balance = 0;
  n->leftIsChild = n->rightIsChild = 0;
  n->item = t->copy(item);
  if (n->item == nullptr) {
    t->dealloc(n);
    return nullptr;
  }
  return n;
}

inline void release_item(AvlTree *t, void *item) {
  if (t->release) t->release(item);
}

// Rebalances a subtree whose root s is two levels taller on the left.  Returns the
// new subtree root; balances are set for the rotated nodes.  After a single rotation
// about a balanced child the subtree keeps its height (the child ends at -1).
AvlNode *fix_left_heavy(AvlNode *s) {
  AvlNode *p = s->left;
  if (p->balance != -1) {
    if (p->rightIsChild) {
      s->left = p->right;
    } else {
      s->left = p;
      s->leftIsChild = 0;
    }
    p->right = s;
    p->rightIsChild = 1;
    p->balance = static_cast<std::int8_t>(p->balance - 1);
    s->balance = static_cast<std::int8_t>(-p->balance);
    return p;
  }
  AvlNode *r = p->right;
  if (r->leftIsChild) {
    p->right = r->left;
  } else {
    p->right = r;
    p->rightIsChild = 0;
  }
  if (r->rightIsChild) {
    s->left = r->right;
  } else {
    s->left = r;
    s->leftIsChild = 0;
  }
  r->left = p;
  r->leftIsChild = 1;
  r->right = s;
  r->rightIsChild = 1;
  if (r->balance == 1) {
    p->balance = 0;
    s->balance = -1;
  } else if (r->balance == -1) {
    p->balance = 1;
    s->balance = 0;
  } else {
    p->balance = 0;
    s->balance = 0;
  }
  r->balance = 0;
  return r;
}

// Mirror image of fix_left_heavy.
AvlNode *fix_right_heavy(AvlNode *s) {
  AvlNode *p = s->right;
  if (p->balance != 1) {
    if (p->leftIsChild) {
      s->right = p->left;
    } else {
      s->right = p;
      s->rightIsChild = 0;
    }
    p->left = s;
    p->leftIsChild = 1;
    p->balance = static_cast<std::int8_t>(p->balance + 1);
    s->balance = static_cast<std::int8_t>(-p->balance);
    return p;
  }
  AvlNode *r = p->left;
  if (r->rightIsChild) {
    p->left = r->right;
  } else {
    p->left = r;
    p->leftIsChild = 0;
  }
  if (r->leftIsChild) {
    s->right = r->left;
  } else {
    s->right = r;
    s->rightIsChild = 0;
  }
  r->right = p;
  r->rightIsChild = 1;
  r->left = s;
  r->leftIsChild = 1;
  if (r->balance == -1) {
    p->balance = 0;
    s->balance = 1;
  } else if (r->balance == 1) {
    p->balance = -1;
    s->balance = 0;
  } else {
    p->balance = 0;
    s->balance = 0;
  }
  r->balance = 0;
  return r;
}

// Links child into parent on the given side (+1 left, -1 right).
inline void set_child(AvlNode *parent, int side, AvlNode *child) {
  if (side > 0) {
    parent->left = child;
    parent->leftIsChild = 1;
  } else {
    parent->right = child;
    parent->rightIsChild = 1;
  }
}

}  // namespace

AvlTree *avl_create(AvlCompareFn compare, AvlKeyFn key, AvlCopyFn copy, AvlReleaseFn release,
                    AvlDuplicateFn duplicate, AvlAllocFn alloc, AvlDeallocFn dealloc) {
  if (!compare || !key || !copy || !alloc || !dealloc) return nullptr;
  AvlTree *t = static_cast<AvlTree *>(alloc(sizeof(AvlTree)));
  if (t == nullptr) return nullptr;
  AvlNode *h = static_cast<AvlNode *>(alloc(sizeof(AvlNode)));
  if (h == nullptr) {
    dealloc(t);
    return nullptr;
  }
  h->item = nullptr;
  h->left = h;
  h->leftIsChild = 0;
  h->right = h;
  h->rightIsChild = 1;
  h->balance = 0;
  t->header = h;
  t->compare = compare;
  t->key = key;
  t->copy = copy;
  t->release = release;
  t->duplicate = duplicate;
  t->alloc = alloc;
  t->dealloc = dealloc;
  t->count = 0;
  return t;
}

AvlNode *avl_insert(AvlTree *tree, const void *item, int replace) {
  if (tree == nullptr) return nullptr;
  AvlNode *head = tree->header;
  const void *k = tree->key(item);

  if (!head->leftIsChild) {
    AvlNode *n = new_node(tree, item);
    if (n == nullptr) return nullptr;
    n->left = head;
    n->right = head;
    head->left = n;
    head->leftIsChild = 1;
    tree->count++;
    return n;
  }

  // Walk down, remembering the deepest unbalanced node s (where a rotation may be
  // needed) and its parent t.
  AvlNode *t = head;
  AvlNode *s = head->left;
  AvlNode *p = s;
  int c;
  for (;;) {
    c = compare_keys(tree, k, p);
    if (c == 0) {
      if (!replace) return p;
      void *fresh = tree->copy(item);
      if (fresh == nullptr) return nullptr;
      release_item(tree, p->item);
      p->item = fresh;
      return p;
    }
    AvlNode *q;
    if (c < 0) {
      if (!p->leftIsChild) break;
      q = p->left;
    } else {
      if (!p->rightIsChild) break;
      q = p->right;
    }
    if (q->balance != 0) {
      t = p;
      s = q;
    }
    p = q;
  }

  AvlNode *n = new_node(tree, item);
  if (n == nullptr) return nullptr;
  if (c < 0) {
    n->left = p->left;
    n->right = p;
    p->left = n;
    p->leftIsChild = 1;
  } else {
    n->right = p->right;
    n->left = p;
    p->right = n;
    p->rightIsChild = 1;
  }
  tree->count++;

  // Every node strictly between s and n was balanced and now leans towards n.
  const int a = compare_keys(tree, k, s) < 0 ? 1 : -1;
  AvlNode *q = a > 0 ? s->left : s->right;
  while (q != n) {
    if (compare_keys(tree, k, q) < 0) {
      q->balance = 1;
      q = q->left;
    } else {
      q->balance = -1;
      q = q->right;
    }
  }

  if (s->balance == 0) {
    s->balance = static_cast<std::int8_t>(a);  // the whole tree grew by one level
    return n;
  }
  if (s->balance == -a) {
    s->balance = 0;
    return n;
  }
  AvlNode *top = a > 0 ? fix_left_heavy(s) : fix_right_heavy(s);
  if (t->rightIsChild && t->right == s)
    t->right = top;
  else
    t->left = top;
  return n;
}

AvlNode *avl_find(const AvlTree *tree, const void *key) {
  if (tree == nullptr) return nullptr;
  AvlNode *head = tree->header;
  if (!head->leftIsChild) return nullptr;
  AvlNode *p = head->left;
  for (;;) {
    int c = compare_keys(tree, key, p);
    if (c == 0) return p;
    if (c < 0) {
      if (!p->leftIsChild) return nullptr;
      p = p->left;
    } else {
      if (!p->rightIsChild) return nullptr;
      p = p->right;
    }
  }
}

int avl_delete(AvlTree *tree, const void *key) {
  if (tree == nullptr) return 0;
  AvlNode *head = tree->header;
  if (!head->leftIsChild) return 0;

  // Path from the header down, with the side taken at each node (+1 left, -1 right).
  AvlNode *path[kMaxPath];
  int side[kMaxPath];
  int k = 0;
  path[k] = head;
  side[k++] = 1;

  AvlNode *p = head->left;
  for (;;) {
    int c = compare_keys(tree, key, p);
    if (c == 0) break;
    if (k >= kMaxPath) return 0;
    if (c < 0) {
      if (!p->leftIsChild) return 0;
      path[k] = p;
      side[k++] = 1;
      p = p->left;
    } else {
      if (!p->rightIsChild) return 0;
      path[k] = p;
      side[k++] = -1;
      p = p->right;
    }
  }

  // The node that actually leaves the tree: p itself when it is a leaf, otherwise its
  // in-order predecessor (p leaning left) or successor, whose item moves into p.
  AvlNode *gone = p;
  if (p->balance == 1 || p->rightIsChild) {
    const int dir = p->balance == 1 ? 1 : -1;
    if (k >= kMaxPath) return 0;
    path[k] = p;
    side[k++] = dir;
    AvlNode *r = dir > 0 ? p->left : p->right;
    for (;;) {
      const bool deeper = dir > 0 ? r->rightIsChild : r->leftIsChild;
      if (!deeper) break;
      if (k >= kMaxPath) return 0;
      path[k] = r;
      side[k++] = -dir;
      r = dir > 0 ? r->right : r->left;
    }
    gone = r;
  }

  release_item(tree, p->item);
  if (gone != p) p->item = gone->item;

  // Unlink gone: it has at most one child, and that child is a leaf.
  AvlNode *parent = path[k - 1];
  const int pside = side[k - 1];
  if (gone->leftIsChild) {
    AvlNode *c = gone->left;
    c->right = gone->right;  // c's successor was gone
    set_child(parent, pside, c);
  } else if (gone->rightIsChild) {
    AvlNode *c = gone->right;
    c->left = gone->left;  // c's predecessor was gone
    set_child(parent, pside, c);
  } else if (pside > 0) {
    parent->left = gone->left;
    parent->leftIsChild = 0;
  } else {
    parent->right = gone->right;
    parent->rightIsChild = 0;
  }
  tree->dealloc(gone);
  tree->count--;

  // Walk back up while the subtree on the recorded side got shorter.
  while (k > 1) {
    --k;
    AvlNode *s = path[k];
    const int b = s->balance - side[k];
    if (b == 0) {
      s->balance = 0;
      continue;
    }
    if (b == 1 || b == -1) {
      s->balance = static_cast<std::int8_t>(b);
      break;
    }
    const int childBalance = b > 0 ? s->left->balance : s->right->balance;
    AvlNode *top = b > 0 ? fix_left_heavy(s) : fix_right_heavy(s);
    set_child(path[k - 1], side[k - 1], top);
    if (childBalance == 0) break;  // a single rotation about a balanced child keeps the height
  }
  return 1;
}

int avl_replace_item(AvlTree *tree, AvlNode *node, const void *item) {
  if (tree == nullptr || node == nullptr || is_header(node)) return 2;
  if (tree->compare(tree->key(item), tree->key(node->item)) != 0) return 2;
  void *fresh = tree->copy(item);
  if (fresh == nullptr) return 1;
  release_item(tree, node->item);
  node->item = fresh;
  return 0;
}

void *avl_get_item(const AvlTree *tree, const AvlNode *node, void *destination) {
  if (tree == nullptr || node == nullptr || is_header(node) || tree->duplicate == nullptr)
    return nullptr;
  return tree->duplicate(destination, node->item);
}

AvlNode *avl_next(const AvlNode *node) {
  if (node == nullptr) return nullptr;
  AvlNode *q = node->right;
  if (node->rightIsChild)
    while (q->leftIsChild) q = q->left;
  return is_header(q) ? nullptr : q;
}

AvlNode *avl_prev(const AvlNode *node) {
  if (node == nullptr) return nullptr;
  AvlNode *q = node->left;
  if (node->leftIsChild)
    while (q->rightIsChild) q = q->right;
  return is_header(q) ? nullptr : q;
}

AvlNode *avl_header(const AvlTree *tree) { return tree ? tree->header : nullptr; }

std::int32_t avl_count(const AvlTree *tree) { return tree ? tree->count : 0; }

void avl_clear(AvlTree *tree) {
  if (tree == nullptr) return;
  AvlNode *head = tree->header;
  AvlNode *n = avl_next(head);
  while (n != nullptr) {
    AvlNode *following = avl_next(n);  // only reads nodes that are still to come
    release_item(tree, n->item);
    tree->dealloc(n);
    n = following;
  }
  head->left = head;
  head->leftIsChild = 0;
  head->balance = 0;
  tree->count = 0;
}

void avl_destroy(AvlTree *tree) {
  if (tree == nullptr) return;
  avl_clear(tree);
  AvlDeallocFn dealloc = tree->dealloc;
  dealloc(tree->header);
  dealloc(tree);
}
