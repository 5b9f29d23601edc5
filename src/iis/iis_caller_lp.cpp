/*
 * Sets the model's LP record aside for a run and later decides whether it may return. The keep
 * step snapshots the sizes, objective sense, bounds, costs, right-hand sides and row types, then
 * swaps in a new record filled from the caller's. The put-back step compares the model with that
 * snapshot: on a match the caller's record returns, carrying the run's iteration counts; otherwise
 * it is freed. A non-null kept_ marks the time between the two steps and means that this object
 * owns the record.
 */
#include "iis/iis_caller_lp.h"

#include <cstring>
#include <new>

#include "model/model.h"
#include "model/solution.h"

namespace {

template <typename T>
void copy_part(T *to, const T *from, int n) {
  if (to && from && n > 0) std::memcpy(to, from, sizeof(T) * static_cast<size_t>(n));
}

// Everything of s in d, which the model's allocator made: the scalars, and the arrays
// as far as both records hold them.  d keeps its own arrays and sizes.
void copy_record(const LpNlpSolution *s, LpNlpSolution *d) {
  // The struct assignment below also overwrites d's array pointers and sizes, so they are saved
  // here and restored after it. Without that, d's own arrays would be lost and both records would
  // share those of s.
  const LpNlpSolution own = *d;
  *d = *s;
  d->panCstatus = own.panCstatus;
  d->panRstatus = own.panRstatus;
  d->padX = own.padX;
  d->padY = own.padY;
  d->padS = own.padS;
  d->padDj = own.padDj;
  d->padDjCone = own.padDjCone;
  d->padIpmX = own.padIpmX;
  d->padIpmY = own.padIpmY;
  d->padIpmS = own.padIpmS;
  d->padIpmDj = own.padIpmDj;
  d->pRowWork = own.pRowWork;
  d->nVarsCap = own.nVarsCap;
  d->nConsCap = own.nConsCap;
  d->nVarsHeld = own.nVarsHeld;
  d->nConsHeld = own.nConsHeld;
  // The smaller capacity limits each copy: with room for 10 columns in s and 8 in d, 8 entries are
  // copied.
  const int n = s->nVarsCap < own.nVarsCap ? s->nVarsCap : own.nVarsCap;
  const int m = s->nConsCap < own.nConsCap ? s->nConsCap : own.nConsCap;
  copy_part(d->panCstatus, s->panCstatus, n);
  copy_part(d->padX, s->padX, n);
  copy_part(d->padDj, s->padDj, n);
  copy_part(d->padDjCone, s->padDjCone, n);
  copy_part(d->padIpmX, s->padIpmX, n);
  copy_part(d->padIpmDj, s->padIpmDj, n);
  copy_part(d->panRstatus, s->panRstatus, m);
  copy_part(d->padS, s->padS, m);
  copy_part(d->padY, s->padY, m);
  copy_part(d->padIpmS, s->padIpmS, m);
  copy_part(d->padIpmY, s->padIpmY, m);
}

template <typename T>
std::vector<T> values(const T *a, int n) {
  return a && n > 0 ? std::vector<T>(a, a + n) : std::vector<T>();
}

template <typename T>
bool same_values(const T *a, const std::vector<T> &v, int n) {
  if (!a || n <= 0) return v.empty();
  // Compares bytes, so 0.0 against -0.0 counts as a change.
  return v.size() == static_cast<size_t>(n) && std::memcmp(a, v.data(), sizeof(T) * v.size()) == 0;
}

// The iteration counts of the run, which the analysis hands on to the model's record.
void take_counts(const LpNlpSolution *run, LpNlpSolution *d) {
  d->dSimIter = run->dSimIter;
  d->dBarIter = run->dBarIter;
  d->dNlpIter = run->dNlpIter;
  d->dSimIterSum = run->dSimIterSum;
  d->dBarIterSum = run->dBarIterSum;
  d->dNlpIterSum = run->dNlpIterSum;
  std::memcpy(d->anSpxCount, run->anSpxCount, sizeof d->anSpxCount);
  std::memcpy(d->anSpxCountSum, run->anSpxCountSum, sizeof d->anSpxCountSum);
}

}  // namespace

int CallerLpResult::keep() {
  LpNlpSolution *own = model_->pSolution;
  if (!own || kept_) return 0;
  // The snapshot comes before the model is touched, so running out of memory here leaves nothing
  // to undo.
  try {
    cols_ = model_->nVars;
    rows_ = model_->nCons;
    sense_ = model_->nObjSense;
    lower_ = values(model_->padL, cols_);
    upper_ = values(model_->padU, cols_);
    costs_ = values(model_->padC, cols_);
    rhs_ = values(model_->padB, rows_);
    rowTypes_ = values(model_->pachConTypes, rows_);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Detached first, so that the cleanup after a failed init cannot free the caller's record.
  model_->pSolution = nullptr;
  if (mdl_init_lp_solution(model_) != 0) {
    mdl_free_lp_solution(&model_->pSolution);
    model_->pSolution = own;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  copy_record(own, model_->pSolution);
  kept_ = own;
  return 0;
}

bool CallerLpResult::data_unchanged() const {
  const KXmodel m = model_;
  return m->nVars == cols_ && m->nCons == rows_ && m->nObjSense == sense_ &&
         same_values(m->padL, lower_, cols_) && same_values(m->padU, upper_, cols_) &&
         same_values(m->padC, costs_, cols_) && same_values(m->padB, rhs_, rows_) &&
         same_values(m->pachConTypes, rowTypes_, rows_);
}

void CallerLpResult::put_back() {
  if (!kept_) return;
  if (data_unchanged()) {
    // The counts must be taken before the run's record is freed.
    if (model_->pSolution) take_counts(model_->pSolution, kept_);
    mdl_free_lp_solution(&model_->pSolution);
    model_->pSolution = kept_;
  } else {
    mdl_free_lp_solution(&kept_);
  }
  kept_ = nullptr;
}
