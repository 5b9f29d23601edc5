// Task data of our interior-point layer: names, parameters by name, linear, conic and
// quadratic data, bounds, starting points and the stored solutions.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/msk/msk.h"
#include "platform/msk/msk_internal.h"

namespace {

// Stands for "no bound" in the stored bound arrays. set_bound writes it on the sides a key
// declares absent, so readers of the arrays find a defined number there whatever the caller
// passed.
constexpr double kInf = 1e30;

// As set_bound reads the keys: 0 has a lower bound only, 1 an upper bound only, 2 is fixed, 3 is
// free and 4 has both. set_bound stores the key without checking it, so callers test it here
// first.
bool valid_key(int bk) { return bk >= 0 && bk <= 4; }

// Accepts bounds in any form and normalises the values of absent sides.
void set_bound(int bk, double bl, double bu, int *k, double *l, double *u) {
  *k = bk;
  *l = (bk == 1 || bk == 3) ? -kInf : bl;
  *u = (bk == 0 || bk == 3) ? kInf : (bk == 2 ? bl : bu);
}

bool on_task(MSKtask_t t) { return t != nullptr; }

// Orders each pair so that the larger index comes first, which keeps all terms in the lower
// triangle: (1, 3) and (3, 1) are both stored as i = 3, j = 1. Terms are appended and not merged,
// so a repeated pair gives a second entry.
void add_term(std::vector<MskQuadTerm> &terms, int a, int b, double v) {
  const int i = a > b ? a : b, j = a > b ? b : a;
  terms.push_back({i, j, v});
}

// The stored value of a parameter by name (a task's intParams or douParams), or null.
template <class List>
auto find_param(List &list, const char *name) -> decltype(&list.front().second) {
  // A linear scan that ends at the first match. The pointer it returns leads into the vector
  // itself, so it must not be kept across a call that adds a parameter, as growth may move the
  // elements.
  for (auto &p : list)
    if (p.first == name) return &p.second;
  return nullptr;
}

// Sets a parameter, adding the name when it is not stored yet.
template <class T>
MSKrescodee store_param(std::vector<std::pair<std::string, T>> &list, const char *name,
                        T value) {
  // Adding a name allocates. The exception is turned into a code here, because callers of the MSK_
  // functions learn of failure through the return value.
  try {
    if (T *v = find_param(list, name))
      *v = value;
    else
      list.emplace_back(name, value);
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  return MSK_RES_OK;
}

}  // namespace

// The default applies only when the name was never stored. The test is on the pointer and not on
// the value, so a stored 0 still wins over a nonzero dflt.
int MskTask::int_param(const char *n, int dflt) const {
  const int *v = find_param(intParams, n);
  return v ? *v : dflt;
}

double MskTask::dou_param(const char *n, double dflt) const {
  const double *v = find_param(douParams, n);
  return v ? *v : dflt;
}

// Called once the model has changed in a way that voids earlier results. Fresh MskSolution objects
// take the place of both slots, 0 for the interior-point solution and 1 for the basic one, and
// basis goes with them.
void MskTask::drop_results() {
  sol[0] = MskSolution();
  sol[1] = MskSolution();
  basis.reset();
}

// Offers the text to stream 1 and then to stream 2, and stops at the first that has a function, so
// a message is delivered at most once even when both are linked. With neither linked the text is
// dropped.
void msk_task_log(MskTask *task, const char *text) {
  if (!task || !text) return;
  for (int s = 1; s <= 2; ++s) {
    if (task->streamFunc[s]) {
      task->streamFunc[s](task->streamHandle[s], text);
      return;
    }
  }
}

// A null name is stored as the empty string, since a std::string cannot be assigned from a null
// pointer.
MSKrescodee MSK_puttaskname(MSKtask_t task, const char *name) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  try {
    task->name = name ? name : "";
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  return MSK_RES_OK;
}

// Parameters are kept by name: the engine reads those it knows and every other name
// is stored unread, so a caller's setting never fails on a name.
MSKrescodee MSK_putnaintparam(MSKtask_t task, const char *name, int value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!name) return MSK_RES_ERR_PARAM_NAME;
  return store_param(task->intParams, name, value);
}

// Double parameters live in a list of their own, so the same name can be stored here and through
// MSK_putnaintparam without one replacing the other.
MSKrescodee MSK_putnadouparam(MSKtask_t task, const char *name, double value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!name) return MSK_RES_ERR_PARAM_NAME;
  return store_param(task->douParams, name, value);
}

// Reads back only what was stored. A name that was never set gives MSK_RES_ERR_PARAM_NAME and
// leaves *value alone; the defaults passed to int_param are not visible here.
MSKrescodee MSK_getnaintparam(MSKtask_t task, const char *name, int *value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!name || !value) return MSK_RES_ERR_PARAM_NAME;
  const int *v = find_param(task->intParams, name);
  if (!v) return MSK_RES_ERR_PARAM_NAME;
  *value = *v;
  return MSK_RES_OK;
}

MSKrescodee MSK_putcallbackfunc(MSKtask_t task, MSKcallbackfunc func, void *handle) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  task->callback = func;
  task->callbackHandle = handle;
  return MSK_RES_OK;
}

// Function and handle are replaced together, so a stream has one listener at a time. Linking a
// null function silences the stream, because msk_task_log passes over streams without one.
MSKrescodee MSK_linkfunctotaskstream(MSKtask_t task, MSKstreamtypee whichstream, void *handle,
                                     MSKstreamfunc func) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichstream < 0 || whichstream >= MskEnv::kStreams) return MSK_RES_ERR_PARAM_NAME;
  task->streamFunc[whichstream] = func;
  task->streamHandle[whichstream] = handle;
  return MSK_RES_OK;
}

// Replaces the whole model. The two unnamed sizes are ignored, as the arrays are sized from numcon
// and numvar. Name, parameters, objective sense, callback and streams are left as they are.
MSKrescodee MSK_inputdata(MSKtask_t task, int, int, int numcon, int numvar, const double *c,
                          double cfix, const int *aptrb, const int *aptre, const int *asub,
                          const double *aval, const int *bkc, const double *blc,
                          const double *buc, const int *bkx, const double *blx,
                          const double *bux) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (numcon < 0 || numvar < 0) return MSK_RES_ERR_INDEX;
  // Pointers are required only when there is something to read, so a model without variables or
  // without constraints may pass null for the matching arrays. A null c is also accepted and means
  // an all-zero objective.
  if (numvar > 0 && (!aptrb || !aptre || !bkx || !blx || !bux)) return MSK_RES_ERR_INDEX;
  if (numcon > 0 && (!bkc || !blc || !buc)) return MSK_RES_ERR_INDEX;
  try {
    MskTask t;  // built aside so that a failure leaves the task as it was
    t.c.assign(static_cast<size_t>(numvar), 0.0);
    t.cols.resize(static_cast<size_t>(numvar));
    t.bkc.resize(static_cast<size_t>(numcon));
    t.blc.resize(static_cast<size_t>(numcon));
    t.buc.resize(static_cast<size_t>(numcon));
    t.bkx.resize(static_cast<size_t>(numvar));
    t.blx.resize(static_cast<size_t>(numvar));
    t.bux.resize(static_cast<size_t>(numvar));
    for (int j = 0; j < numvar; ++j) {
      if (c) t.c[j] = c[j];
      if (!valid_key(bkx[j])) return MSK_RES_ERR_INDEX;
      // Runs after the key check above. For example, key 2 with bounds 5 and 9 stores 5 and 5, and
      // key 0 with the same bounds stores 5 and 1e30.
      set_bound(bkx[j], blx[j], bux[j], &t.bkx[j], &t.blx[j], &t.bux[j]);
      if (aptre[j] < aptrb[j]) return MSK_RES_ERR_INDEX;
      // asub and aval may be null as long as every column is empty, so they are tested only once a
      // column is found to have entries.
      if (aptre[j] > aptrb[j] && (!asub || !aval)) return MSK_RES_ERR_INDEX;
      // Column j owns the positions from aptrb[j] up to but not including aptre[j]. With aptrb =
      // {0, 2} and aptre = {2, 3}, column 0 takes entries 0 and 1 and column 1 takes entry 2.
      // Separate begin and end arrays also allow gaps between columns.
      for (int p = aptrb[j]; p < aptre[j]; ++p) {
        if (asub[p] < 0 || asub[p] >= numcon) return MSK_RES_ERR_INDEX;
        t.cols[j].emplace_back(asub[p], aval[p]);
      }
    }
    for (int i = 0; i < numcon; ++i) {
      if (!valid_key(bkc[i])) return MSK_RES_ERR_INDEX;
      set_bound(bkc[i], blc[i], buc[i], &t.bkc[i], &t.blc[i], &t.buc[i]);
    }
    // Every index error has returned by now, so rejected input does not reach the task. The swaps
    // leave the old arrays in t, which frees them when it goes out of scope.
    task->numCon = numcon;
    task->numVar = numvar;
    task->cfix = cfix;
    task->c.swap(t.c);
    task->cols.swap(t.cols);
    task->bkc.swap(t.bkc);
    task->blc.swap(t.blc);
    task->buc.swap(t.buc);
    task->bkx.swap(t.bkx);
    task->blx.swap(t.blx);
    task->bux.swap(t.bux);
    // Cones and quadratic terms refer to variables and constraints by index, so those of the
    // previous model mean nothing in the new one. qcon must hold one list per constraint, even
    // when the list is empty.
    task->cones.clear();
    task->qobj.clear();
    task->qcon.assign(static_cast<size_t>(numcon), {});
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  // The solution getters take their lengths from numCon and numVar, so a solution of the earlier
  // size must not survive a change of these.
  task->drop_results();
  return MSK_RES_OK;
}

// A capacity hint and not a limit: MSK_appendcone can add more cones than this, and a value below
// the present capacity has no effect.
MSKrescodee MSK_putmaxnumcone(MSKtask_t task, int maxnumcone) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (maxnumcone < 0) return MSK_RES_ERR_INDEX;
  try {
    task->cones.reserve(static_cast<size_t>(maxnumcone));
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  return MSK_RES_OK;
}

// Adds one cone and keeps the rule that a variable belongs to at most one cone. The unnamed double
// is ignored.
MSKrescodee MSK_appendcone(MSKtask_t task, int conetype, double, int nummem, const int *submem) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (conetype != 0 && conetype != 1) return MSK_RES_ERR_INDEX;
  // Type 1 needs at least two members and type 0 at least one, so a single-member list passes for
  // type 0 and is refused for type 1.
  if (nummem < (conetype == 1 ? 2 : 1) || !submem) return MSK_RES_ERR_INDEX;
  try {
    std::vector<int> mem(submem, submem + nummem);
    for (int j : mem) {
      if (j < 0 || j >= task->numVar) return MSK_RES_ERR_INDEX;
      // Compares the member with those of every cone stored so far. The new cone is not among them
      // yet, so repeats inside submem have to be caught separately below.
      for (const auto &k : task->cones)
        if (std::find(k.second.begin(), k.second.end(), j) != k.second.end())
          return MSK_RES_ERR_CONE_OVERLAP;
    }
    // Sorting brings equal members side by side: {3, 1, 3} becomes {1, 3, 3} and is refused. The
    // work is done on a copy because the cone is stored in the caller's member order.
    std::vector<int> sorted(mem);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
      return MSK_RES_ERR_CONE_OVERLAP;
    task->cones.emplace_back(conetype, std::move(mem));
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  task->drop_results();
  return MSK_RES_OK;
}

// Checks the count and stores nothing, since the quadratic term lists grow as they are filled.
MSKrescodee MSK_putmaxnumqnz(MSKtask_t task, int maxnumqnz) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  return maxnumqnz < 0 ? MSK_RES_ERR_INDEX : MSK_RES_OK;
}

// Replaces the whole quadratic objective and does not add to it, so a call with numqonz = 0 clears
// it. Terms are collected aside and swapped in at the end, which leaves the old objective in place
// when an index is out of range.
MSKrescodee MSK_putqobj(MSKtask_t task, int numqonz, const int *qosubi, const int *qosubj,
                        const double *qoval) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (numqonz < 0 || (numqonz > 0 && (!qosubi || !qosubj || !qoval))) return MSK_RES_ERR_INDEX;
  try {
    std::vector<MskQuadTerm> terms;
    for (int k = 0; k < numqonz; ++k) {
      if (qosubi[k] < 0 || qosubi[k] >= task->numVar || qosubj[k] < 0 ||
          qosubj[k] >= task->numVar)
        return MSK_RES_ERR_INDEX;
      add_term(terms, qosubi[k], qosubj[k], qoval[k]);
    }
    task->qobj.swap(terms);
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  task->drop_results();
  return MSK_RES_OK;
}

MSKrescodee MSK_putqcon(MSKtask_t task, int numqcnz, const int *qcsubk, const int *qcsubi,
                        const int *qcsubj, const double *qcval) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (numqcnz < 0 || (numqcnz > 0 && (!qcsubk || !qcsubi || !qcsubj || !qcval)))
    return MSK_RES_ERR_INDEX;
  try {
    // Starts from an empty list for every constraint, so the call replaces the quadratic terms of
    // all constraints and not just those named in qcsubk. With numCon = 3 and qcsubk = {1, 1},
    // constraint 1 gets two terms while 0 and 2 end up with none.
    std::vector<std::vector<MskQuadTerm>> q(static_cast<size_t>(task->numCon));
    for (int k = 0; k < numqcnz; ++k) {
      if (qcsubk[k] < 0 || qcsubk[k] >= task->numCon || qcsubi[k] < 0 ||
          qcsubi[k] >= task->numVar || qcsubj[k] < 0 || qcsubj[k] >= task->numVar)
        return MSK_RES_ERR_INDEX;
      add_term(q[qcsubk[k]], qcsubi[k], qcsubj[k], qcval[k]);
    }
    task->qcon.swap(q);
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  task->drop_results();
  return MSK_RES_OK;
}

MSKrescodee MSK_putobjsense(MSKtask_t task, int sense) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (sense != 1 && sense != 2) return MSK_RES_ERR_INDEX;
  task->sense = sense;
  return MSK_RES_OK;
}

MSKrescodee MSK_putcfix(MSKtask_t task, double cfix) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  task->cfix = cfix;
  return MSK_RES_OK;
}

MSKrescodee MSK_putclist(MSKtask_t task, int num, const int *subj, const double *val) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (num < 0 || (num > 0 && (!subj || !val))) return MSK_RES_ERR_INDEX;
  // All indices are checked before the first write, so a bad one leaves the objective unchanged.
  // If subj repeats an index, the last value wins.
  for (int k = 0; k < num; ++k)
    if (subj[k] < 0 || subj[k] >= task->numVar) return MSK_RES_ERR_INDEX;
  for (int k = 0; k < num; ++k) task->c[subj[k]] = val[k];
  return MSK_RES_OK;
}

// Sets one coefficient and does not add to it. The stored solutions stay; only basis is reset.
MSKrescodee MSK_putaij(MSKtask_t task, int i, int j, double aij) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (i < 0 || i >= task->numCon || j < 0 || j >= task->numVar) return MSK_RES_ERR_INDEX;
  try {
    auto &col = task->cols[j];
    // Entries of a column are in no particular order, so the row is searched for from the start. A
    // stored entry set to 0 stays in the list with value 0, while a zero for a row that has no
    // entry is not added.
    for (auto &e : col)
      if (e.first == i) {
        e.second = aij;
        task->basis.reset();
        return MSK_RES_OK;
      }
    if (aij != 0.0) col.emplace_back(i, aij);
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  task->basis.reset();
  return MSK_RES_OK;
}

MSKrescodee MSK_putaijlist(MSKtask_t task, int num, const int *subi, const int *subj,
                           const double *valij) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (num < 0 || (num > 0 && (!subi || !subj || !valij))) return MSK_RES_ERR_INDEX;
  // Each entry is checked and applied in turn by MSK_putaij, and the first error ends the loop.
  // Entries before it remain applied, unlike in MSK_putclist, which checks the whole list first.
  for (int k = 0; k < num; ++k) {
    const MSKrescodee r = MSK_putaij(task, subi[k], subj[k], valij[k]);
    if (r) return r;
  }
  return MSK_RES_OK;
}

// accmode selects the arrays: 0 for the bounds of variable i, 1 for those of constraint i. Values
// pass through set_bound, so MSK_getbound may return other numbers than were given for a side the
// key leaves out.
MSKrescodee MSK_putbound(MSKtask_t task, int accmode, int i, int bk, double bl, double bu) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!valid_key(bk)) return MSK_RES_ERR_INDEX;
  if (accmode == 0) {
    if (i < 0 || i >= task->numVar) return MSK_RES_ERR_INDEX;
    set_bound(bk, bl, bu, &task->bkx[i], &task->blx[i], &task->bux[i]);
  } else if (accmode == 1) {
    if (i < 0 || i >= task->numCon) return MSK_RES_ERR_INDEX;
    set_bound(bk, bl, bu, &task->bkc[i], &task->blc[i], &task->buc[i]);
  } else {
    return MSK_RES_ERR_INDEX;
  }
  return MSK_RES_OK;
}

MSKrescodee MSK_putboundlist(MSKtask_t task, int accmode, int num, const int *sub, const int *bk,
                             const double *bl, const double *bu) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (num < 0 || (num > 0 && (!sub || !bk || !bl || !bu))) return MSK_RES_ERR_INDEX;
  // As in MSK_putaijlist, bounds set before a failing entry stay set.
  for (int k = 0; k < num; ++k) {
    const MSKrescodee r = MSK_putbound(task, accmode, sub[k], bk[k], bl[k], bu[k]);
    if (r) return r;
  }
  return MSK_RES_OK;
}

// Changes one side of a bound and keeps the other, then works out the key that fits the result. A
// nonzero lower selects the lower side; finite = 0 removes the side, and value is then ignored.
MSKrescodee MSK_chgbound(MSKtask_t task, int accmode, int i, int lower, int finite,
                         double value) {
  int bk = 3;
  double bl = -kInf, bu = kInf;
  // Also checks the task, accmode and index, so the lines below work on a bound that exists.
  const MSKrescodee r = MSK_getbound(task, accmode, i, &bk, &bl, &bu);
  if (r) return r;
  // Which sides are present is read from the key and not from the values. A fixed bound, key 2,
  // counts as having both.
  bool hasLo = bk == 0 || bk == 2 || bk == 4, hasUp = bk == 1 || bk == 2 || bk == 4;
  if (lower) {
    hasLo = finite != 0;
    bl = finite ? value : -kInf;
  } else {
    hasUp = finite != 0;
    bu = finite ? value : kInf;
  }
  // Example: a variable fixed at 5 whose upper side is set to 8 has bounds 5 and 8 and becomes key
  // 4. Removing its lower side instead leaves only the upper bound 5, key 1. Setting both sides to
  // the same number gives key 2, and with neither side left the key stays 3.
  int nk = 3;
  if (hasLo && hasUp)
    nk = bl == bu ? 2 : 4;
  else if (hasLo)
    nk = 0;
  else if (hasUp)
    nk = 1;
  return MSK_putbound(task, accmode, i, nk, bl, bu);
}

// Each output pointer may be null when the caller has no use for that value. On an error none of
// them is written, so MSK_chgbound can rely on the code alone.
MSKrescodee MSK_getbound(MSKtask_t task, int accmode, int i, int *bk, double *bl, double *bu) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (accmode == 0 && i >= 0 && i < task->numVar) {
    if (bk) *bk = task->bkx[i];
    if (bl) *bl = task->blx[i];
    if (bu) *bu = task->bux[i];
    return MSK_RES_OK;
  }
  if (accmode == 1 && i >= 0 && i < task->numCon) {
    if (bk) *bk = task->bkc[i];
    if (bl) *bl = task->blc[i];
    if (bu) *bu = task->buc[i];
    return MSK_RES_OK;
  }
  return MSK_RES_ERR_INDEX;
}

MSKrescodee MSK_getnumcon(MSKtask_t task, int *numcon) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (numcon) *numcon = task->numCon;
  return MSK_RES_OK;
}

// Tells whether a slot holds a solution, without the error that the getters return for an empty
// one.
MSKrescodee MSK_solutiondef(MSKtask_t task, int whichsol, int *isdef) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichsol != 0 && whichsol != 1) return MSK_RES_ERR_INDEX;
  if (isdef) *isdef = task->sol[whichsol].defined ? 1 : 0;
  return MSK_RES_OK;
}

MSKrescodee MSK_getsolution(MSKtask_t task, int whichsol, int *prosta, int *solsta, int *skc,
                            int *skx, int *skn, double *xc, double *xx, double *y,
                            double *slc, double *suc, double *slx, double *sux,
                            double *snx) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichsol != 0 && whichsol != 1) return MSK_RES_ERR_INDEX;
  const MskSolution &s = task->sol[whichsol];
  if (!s.defined) return MSK_RES_ERR_NO_SOLUTION;
  if (prosta) *prosta = s.prosta;
  if (solsta) *solsta = s.solsta;
  // Lengths come from the task and not from the solution, so whoever marks a solution as defined
  // must have filled its vectors to at least numCon or numVar elements.
  const size_t m = static_cast<size_t>(task->numCon), n = static_cast<size_t>(task->numVar);
  auto copyI = [](int *out, const std::vector<int> &v, size_t k) {
    if (out) std::copy(v.begin(), v.begin() + static_cast<long>(k), out);
  };
  auto copyD = [](double *out, const std::vector<double> &v, size_t k) {
    if (out) std::copy(v.begin(), v.begin() + static_cast<long>(k), out);
  };
  copyI(skc, s.skc, m);
  copyI(skx, s.skx, n);
  // MskSolution supplies no values for these keys, so the caller's array is filled with zeros and
  // not left unset.
  if (skn) std::fill(skn, skn + n, 0);
  copyD(xc, s.xc, m);
  copyD(xx, s.xx, n);
  copyD(y, s.y, m);
  copyD(slc, s.slc, m);
  copyD(suc, s.suc, m);
  copyD(slx, s.slx, n);
  copyD(sux, s.sux, n);
  copyD(snx, s.snx, n);
  return MSK_RES_OK;
}

MSKrescodee MSK_getsolutioni(MSKtask_t task, int accmode, int i, int whichsol, int *sk,
                             double *x, double *sl, double *su, double *sn) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichsol != 0 && whichsol != 1) return MSK_RES_ERR_INDEX;
  const MskSolution &s = task->sol[whichsol];
  if (!s.defined) return MSK_RES_ERR_NO_SOLUTION;
  if (accmode == 0 && i >= 0 && i < task->numVar) {
    if (sk) *sk = s.skx[i];
    if (x) *x = s.xx[i];
    if (sl) *sl = s.slx[i];
    if (su) *su = s.sux[i];
    if (sn) *sn = s.snx[i];
    return MSK_RES_OK;
  }
  if (accmode == 1 && i >= 0 && i < task->numCon) {
    if (sk) *sk = s.skc[i];
    if (x) *x = s.xc[i];
    if (sl) *sl = s.slc[i];
    if (su) *su = s.suc[i];
    // The snx values exist per variable only, so a constraint reports 0.
    if (sn) *sn = 0.0;
    return MSK_RES_OK;
  }
  return MSK_RES_ERR_INDEX;
}

// An undefined solution is an error here, whereas MSK_getnadouinf answers the same question with
// 0.0 and MSK_RES_OK.
MSKrescodee MSK_getprimalobj(MSKtask_t task, int whichsol, double *value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichsol != 0 && whichsol != 1) return MSK_RES_ERR_INDEX;
  if (!task->sol[whichsol].defined) return MSK_RES_ERR_NO_SOLUTION;
  if (value) *value = task->sol[whichsol].pobj;
  return MSK_RES_OK;
}

MSKrescodee MSK_getdualobj(MSKtask_t task, int whichsol, double *value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichsol != 0 && whichsol != 1) return MSK_RES_ERR_INDEX;
  if (!task->sol[whichsol].defined) return MSK_RES_ERR_NO_SOLUTION;
  if (value) *value = task->sol[whichsol].dobj;
  return MSK_RES_OK;
}

// The engine starts from its own point, so a starting point is checked and not kept.
MSKrescodee MSK_putsolution(MSKtask_t task, int whichsol, const int *, const int *, const int *,
                            const double *, const double *, const double *, const double *,
                            const double *, const double *, const double *, const double *) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (whichsol != 0 && whichsol != 1) return MSK_RES_ERR_INDEX;
  return MSK_RES_OK;
}

MSKrescodee MSK_getnaintinf(MSKtask_t task, const char *name, int *value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!name || !value) return MSK_RES_ERR_INF_NAME;
  // Pairs a name with a pointer to an int member of MskTask, so one loop serves all counters and a
  // new one needs only another row in the table.
  struct Item {
    const char *n;
    int MskTask::*f;
  };
  static const Item kItems[] = {{"MSK_IINF_INTPNT_ITER", &MskTask::intpntIter},
                                {"MSK_IINF_BI_ITER", &MskTask::biIter},
                                {"MSK_IINF_SIM_PRIMAL_ITER", &MskTask::simPrimalIter},
                                {"MSK_IINF_SIM_DUAL_ITER", &MskTask::simDualIter},
                                {"MSK_IINF_CONCURRENT_FASTEST_OPTIMIZER",
                                 &MskTask::fastestOptimizer}};
  for (const auto &it : kItems)
    if (std::strcmp(it.n, name) == 0) {
      *value = task->*it.f;
      return MSK_RES_OK;
    }
  return MSK_RES_ERR_INF_NAME;
}

// Item 7 reads the same counter that MSK_getnaintinf gives as MSK_IINF_BI_ITER. An unknown item
// leaves *value untouched.
MSKrescodee MSK_getlintinf(MSKtask_t task, int item, long long *value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!value) return MSK_RES_ERR_INF_NAME;
  // 7 and 8: the primal and dual pivots of basis identification.
  if (item == 7) {
    *value = task->biIter;
    return MSK_RES_OK;
  }
  if (item == 8) {
    *value = 0;
    return MSK_RES_OK;
  }
  return MSK_RES_ERR_INF_NAME;
}

MSKrescodee MSK_getnadouinf(MSKtask_t task, const char *name, double *value) {
  if (!on_task(task)) return MSK_RES_ERR_NULL_TASK;
  if (!name || !value) return MSK_RES_ERR_INF_NAME;
  const std::string n(name);
  const MskSolution &ip = task->sol[0], &bas = task->sol[1];
  // While a solve runs, values come from the live figures and the stored solutions are not
  // consulted. Interior-point and basic names share these figures, so both give the same answer:
  // index 0 is the primal side and index 1 the dual side.
  if (task->inOptimize) {
    // Inside the progress callback: the figures of the current iterate.
    if (n == "MSK_DINF_INTPNT_PRIMAL_OBJ" || n == "MSK_DINF_SOL_BAS_PRIMAL_OBJ") {
      *value = task->liveObj[0];
      return MSK_RES_OK;
    }
    if (n == "MSK_DINF_INTPNT_DUAL_OBJ" || n == "MSK_DINF_SOL_BAS_DUAL_OBJ") {
      *value = task->liveObj[1];
      return MSK_RES_OK;
    }
    if (n == "MSK_DINF_INTPNT_PRIMAL_FEAS" || n == "MSK_DINF_SOL_BAS_MAX_PBI") {
      *value = task->liveInf[0];
      return MSK_RES_OK;
    }
    if (n == "MSK_DINF_INTPNT_DUAL_FEAS" || n == "MSK_DINF_SOL_BAS_MAX_DBI" ||
        n == "MSK_DINF_SOL_BAS_MAX_DPI") {
      *value = task->liveInf[1];
      return MSK_RES_OK;
    }
    return MSK_RES_ERR_INF_NAME;
  }
  const MskSolution *s = nullptr;
  // Chooses the field of the solution s points to: 0 primal objective, 1 dual objective, 2 primal
  // infeasibility, 3 dual infeasibility. A name that matches nothing leaves s null, which is the
  // test for an unknown name.
  int what = -1;
  if (n == "MSK_DINF_INTPNT_PRIMAL_OBJ") s = &ip, what = 0;
  else if (n == "MSK_DINF_INTPNT_DUAL_OBJ") s = &ip, what = 1;
  else if (n == "MSK_DINF_INTPNT_PRIMAL_FEAS") s = &ip, what = 2;
  else if (n == "MSK_DINF_INTPNT_DUAL_FEAS") s = &ip, what = 3;
  else if (n == "MSK_DINF_SOL_BAS_PRIMAL_OBJ") s = &bas, what = 0;
  else if (n == "MSK_DINF_SOL_BAS_DUAL_OBJ") s = &bas, what = 1;
  else if (n == "MSK_DINF_SOL_BAS_MAX_PBI") s = &bas, what = 2;
  else if (n == "MSK_DINF_SOL_BAS_MAX_DBI" || n == "MSK_DINF_SOL_BAS_MAX_DPI") s = &bas, what = 3;
  if (!s) return MSK_RES_ERR_INF_NAME;
  // A known name succeeds even without a solution and yields 0.0. To tell this from a true zero,
  // the caller has to ask MSK_solutiondef.
  if (!s->defined) {
    *value = 0.0;
    return MSK_RES_OK;
  }
  *value = what == 0 ? s->pobj : what == 1 ? s->dobj : what == 2 ? s->pinf : s->dinf;
  return MSK_RES_OK;
}
