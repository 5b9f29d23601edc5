// The row items and ordered row sets of the two binary-search filters.
//
// Every set holds its own copies of the items, ordered by row index (the sort set of
// the generalized search by key), in a balanced ordered tree, so that membership
// tests and removals by row take logarithmic time.  Walks go from the highest row
// index (the largest key) down.
#pragma once

#include <memory>
#include <vector>

#include "iis/iis_work.h"
#include "runtime/avl.h"

struct IisRowItem {
  int row;       // index of the row in the caller's model
  int elastic;   // n + row, the row's elastic column in the working model
  int elastic2;  // for an 'E' row n + m + its position in eq_rows; -1 otherwise
  int key;       // the key of entry `row` of the ranked row list
};

class IisRowSet {
 public:
  // byKey: ordered by key instead of row (two rows of equal key are one entry).
  explicit IisRowSet(bool byKey = false);
  ~IisRowSet();
  IisRowSet(const IisRowSet &) = delete;
  IisRowSet &operator=(const IisRowSet &) = delete;

  bool ok() const { return tree_ != nullptr; }
  // 0, or 2001 when memory runs out; an item whose row (key) is present stays as it is.
  int insert(const IisRowItem &item);
  // True when the row was present.
  bool erase(int row);
  bool contains(int row) const;
  bool find(int row, IisRowItem *out) const;
  int size() const;
  void clear();
  // The items from the highest row index (largest key) down.
  std::vector<IisRowItem> items() const;
  // Moves every item into target (0 or 2001) and leaves this set empty.
  int move_all_to(IisRowSet *target);

 private:
  AvlTree *tree_;
  bool byKey_;
};

// The item of row r in the working model of the state.
IisRowItem iis_row_item(const IisWork *w, int r);

// The sets of one binary-search step.  groups[0] is the IIS set of the depth-first
// search; test is the set under test (the depth-first search's own set, or a group or
// the pool of the generalized search).
struct IisBinarySearch {
  IisWork *w = nullptr;
  std::vector<std::unique_ptr<IisRowSet>> groups;
  std::vector<int> group_sizes;
  IisRowSet pool, dropped, relaxed, kept, violated;
  IisRowSet sorted{true};
  IisRowSet own_test;
  IisRowSet *test = nullptr;
  int test_index = -2;  // -1 the pool, k >= 0 group k, -2 none
  int pool_size = 0;
  int largest_size = 0;

  // 0, or 2001 when a set cannot be made.
  int check() const;
  // Appends an empty group; 0 or 2001.
  int add_group();
};

// Sets the upper bound, or the cost, of the item's elastic columns (both of an 'E'
// row); 0, or 2015 when the model refuses the change.
int iis_item_set_upper(KXmodel model, const IisRowItem &item, double upper);
int iis_item_set_cost(KXmodel model, const IisRowItem &item, double cost);
// Relaxes one row under the run's norm: type 'N' under the original-row norm, else its
// elastic columns cost nothing (and open to an infinite upper bound under the bounds
// norm).  iis_item_enforce undoes it.  0, or 2015 when the model refuses the change.
int iis_item_relax(KXmodel model, const IisWork *w, const IisRowItem &item);
int iis_item_enforce(KXmodel model, const IisWork *w, const IisRowItem &item);

// Steps both binary searches share (iis_search_steps.cpp).
//
// The start of the necessary-row phase: phase 1 under the tag "BF" and its first trace
// line, no IIS row yet; 0, or 2023 (user interrupt) when the trace stops the run.
int iis_search_begin(KXmodel model, IisWork *w, int *n_iis_rows);
// The test solve of the working model as the relaxed half left it (from the starting
// basis under the bounds norm of a pure LP); 0 with the outcome in *feasible, the code
// of a failed solve, or 2019 for a sub-solve without verdict.
int iis_search_test(KXmodel model, IisWork *w, bool *feasible);
// After an infeasible test the relaxed half is not needed: its rows stay relaxed and
// move from the set under test to the dropped set.  0 or 2001.
int iis_search_drop_relaxed(IisBinarySearch &s, IisResult *r);
// The sensitivity pass: every undecided row of zero dual price at the optimal solution
// (the price judged against the row's coefficient size) is relaxed for good by relax (0 or nonzero) and dropped.  0, 2001, or 2015 when a
// relax fails or such a row is in no set.
typedef int (*IisRelaxRow)(KXmodel model, const IisWork *w, const IisRowItem &item);
int iis_search_sensitivity(KXmodel model, IisBinarySearch &s, IisRelaxRow relax);

// Steps of the generalized binary search (iis_gbs.cpp, iis_gbs_verify.cpp).
int iis_gbs_split(KXmodel model, IisBinarySearch &s);
int iis_gbs_narrow(KXmodel model, IisBinarySearch &s);
// The result of the search: the row of every group, in group order; a group that the
// sensitivity pass emptied holds no row and gives none.
void iis_gbs_write_result(const IisBinarySearch &s, int *n_iis_rows, int *rows);
// The diagnostic check of the sets: 0, or 2015 (with the findings in the log) when a
// dropped row is relaxed wrongly or under test, a kept row is not enforced, or the sets
// do not hold every row once.
int iis_gbs_verify(KXmodel model, IisBinarySearch &s);

// Steps of the depth-first binary search (iis_dfbs.cpp).
int iis_dfbs_advance(KXmodel model, IisBinarySearch &s, int *n_iis_rows, bool lastInfeasible,
                     bool *finished);
int iis_dfbs_split(KXmodel model, IisBinarySearch &s);
