// Row items and ordered row sets of the binary-search filters.
#include "iis/iis_row_sets.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps IisRowItem records in AVL trees and turns a row item into changes of the working model.
// The comparison, copy and release callbacks given to the tree decide the order of a set and make
// it own its items; iis_row_item builds those items from the run's state. iis_item_relax and
// iis_item_enforce then use an item's column indexes, or its row under the original-row norm, to
// switch the row off and on.
int cmp_row(const void *a, const void *b) {
  const int ra = static_cast<const IisRowItem *>(a)->row, rb = static_cast<const IisRowItem *>(b)->row;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// Compares instead of subtracting, because the difference of two ints can overflow. Rows of equal
// key compare as equal, which is why a key-ordered set keeps one of them.
int cmp_key(const void *a, const void *b) {
  const int ka = static_cast<const IisRowItem *>(a)->key, kb = static_cast<const IisRowItem *>(b)->key;
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// The whole item serves as its own key, so a lookup passes a probe item in which the compared
// field alone has to be right.
const void *item_key(const void *item) { return item; }

void *copy_item(const void *item) {
  void *p = std::malloc(sizeof(IisRowItem));
  if (p) std::memcpy(p, item, sizeof(IisRowItem));
  return p;
}

void release_item(void *item) { std::free(item); }

void *duplicate_item(void *destination, const void *source) {
  std::memcpy(destination, source, sizeof(IisRowItem));
  return destination;
}

void *alloc_block(std::size_t bytes) { return std::malloc(bytes); }
void free_block(void *block) { std::free(block); }

}  // namespace

// A constructor has no return code: a failed avl_create leaves tree_ null, which ok() reports and
// the methods below test for.
IisRowSet::IisRowSet(bool byKey) : byKey_(byKey) {
  tree_ = avl_create(byKey ? cmp_key : cmp_row, item_key, copy_item, release_item, duplicate_item,
                     alloc_block, free_block);
}

IisRowSet::~IisRowSet() { avl_destroy(tree_); }

int IisRowSet::insert(const IisRowItem &item) {
  if (!tree_) return KXERR_NOT_ENOUGH_MEMORY;
  return avl_insert(tree_, &item, 0) ? 0 : KXERR_NOT_ENOUGH_MEMORY;
}

bool IisRowSet::erase(int row) {
  if (!tree_) return false;
  if (!byKey_) {
    IisRowItem key{row, 0, 0, 0};
    return avl_delete(tree_, &key) == 1;
  }
  // A key-ordered tree cannot be searched by row, so this walk is linear in the size of the set.
  for (AvlNode *node = avl_next(avl_header(tree_)); node; node = avl_next(node)) {
    const IisRowItem *it = static_cast<const IisRowItem *>(node->item);
    if (it->row == row) {
      // The copy keeps the search key from pointing into the item that is being deleted.
      const IisRowItem key = *it;
      return avl_delete(tree_, &key) == 1;
    }
  }
  return false;
}

bool IisRowSet::find(int row, IisRowItem *out) const {
  if (!tree_) return false;
  if (!byKey_) {
    IisRowItem key{row, 0, 0, 0};
    const AvlNode *node = avl_find(tree_, &key);
    if (!node) return false;
    if (out) *out = *static_cast<const IisRowItem *>(node->item);
    return true;
  }
  for (AvlNode *node = avl_next(avl_header(tree_)); node; node = avl_next(node)) {
    const IisRowItem *it = static_cast<const IisRowItem *>(node->item);
    if (it->row == row) {
      if (out) *out = *it;
      return true;
    }
  }
  return false;
}

bool IisRowSet::contains(int row) const { return find(row, nullptr); }

int IisRowSet::size() const { return tree_ ? avl_count(tree_) : 0; }

void IisRowSet::clear() {
  if (tree_) avl_clear(tree_);
}

// Returns a snapshot, so a caller may erase from the set while it loops over the result. Starting
// backward from the header gives the largest item first.
std::vector<IisRowItem> IisRowSet::items() const {
  std::vector<IisRowItem> out;
  if (!tree_) return out;
  out.reserve(static_cast<size_t>(avl_count(tree_)));
  for (AvlNode *node = avl_prev(avl_header(tree_)); node; node = avl_prev(node))
    out.push_back(*static_cast<const IisRowItem *>(node->item));
  return out;
}

// The source is cleared after the last insert succeeded; on failure it is still full and target
// holds part of the items. The target must be another set, or the final clear would empty it.
int IisRowSet::move_all_to(IisRowSet *target) {
  for (const IisRowItem &it : items())
    if (target->insert(it)) return KXERR_NOT_ENOUGH_MEMORY;
  clear();
  return 0;
}

// With n_cols 5, n_rows 3 and r 2, elastic is 7; if r is an 'E' row at position 1 of the equality
// rows, elastic2 is 5 + 3 + 1 = 9. Without a ranked list the key stays r.
IisRowItem iis_row_item(const IisWork *w, int r) {
  IisRowItem it{r, w->n_cols + r, -1, r};
  if (w->saved_row_types && w->saved_row_types[r] == 'E') {
    const int e = iis_eq_position(w, r);
    if (e >= 0) it.elastic2 = w->n_cols + w->n_rows + e;
  }
  if (w->row_list && r >= 0 && r < w->n_rows) it.key = w->row_list[r].key;
  return it;
}

int IisBinarySearch::check() const {
  if (!pool.ok() || !dropped.ok() || !relaxed.ok() || !kept.ok() || !violated.ok() ||
      !sorted.ok() || !own_test.ok())
    return KXERR_NOT_ENOUGH_MEMORY;
  for (const auto &g : groups)
    if (!g || !g->ok()) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Both vectors grow together, so index k means the same group in each. A group whose tree failed
// stays in the list, where check() also finds it.
int IisBinarySearch::add_group() {
  if (groups.size() == groups.capacity()) groups.reserve(groups.capacity() * 2 + 1);
  groups.push_back(std::make_unique<IisRowSet>());
  group_sizes.push_back(0);
  return groups.back()->ok() ? 0 : KXERR_NOT_ENOUGH_MEMORY;
}

namespace {

// When the second column is refused, the first one keeps its new value.
int set_columns(KXmodel model, const IisRowItem &item, bool upper, double v) {
  for (int j : {item.elastic, item.elastic2}) {
    if (j < 0) continue;
    const int rc = upper ? KXmodifyUpperBounds(model, 1, &j, &v) : KXmodifyObjective(model, 1, &j, &v);
    if (rc) return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

}  // namespace

int iis_item_set_upper(KXmodel model, const IisRowItem &item, double upper) {
  return set_columns(model, item, true, upper);
}

int iis_item_set_cost(KXmodel model, const IisRowItem &item, double cost) {
  return set_columns(model, item, false, cost);
}

namespace {

constexpr double kInf = 1e30;

int set_type(KXmodel model, int row, char type) {
  return KXmodifyConstraintType(model, 1, &row, &type) ? KXERR_INTERNAL_ERROR : 0;
}

}  // namespace

// Under the L-one norms the elastic columns of the objective norm keep their infinite
// upper bound throughout.
int iis_item_relax(KXmodel model, const IisWork *w, const IisRowItem &item) {
  switch (w->norm) {
    case IIS_NORM_ONE_ORG: return set_type(model, item.row, 'N');
    case IIS_NORM_ONE_BND:
      if (iis_item_set_upper(model, item, kInf) || iis_item_set_cost(model, item, 0.0))
        return KXERR_INTERNAL_ERROR;
      return 0;
    default: return iis_item_set_cost(model, item, 0.0);
  }
}

int iis_item_enforce(KXmodel model, const IisWork *w, const IisRowItem &item) {
  switch (w->norm) {
    // Relaxing overwrote the type with 'N', so the original one has to come from the saved types.
    case IIS_NORM_ONE_ORG: return set_type(model, item.row, w->saved_row_types[item.row]);
    case IIS_NORM_ONE_BND:
      // Here the closed upper bound enforces the row, so the cost is zero in both states; in the
      // default case the cost does it.
      if (iis_item_set_upper(model, item, 0.0) || iis_item_set_cost(model, item, 0.0))
        return KXERR_INTERNAL_ERROR;
      return 0;
    default: return iis_item_set_cost(model, item, w->elastic_weight);
  }
}
