// A Clp simplex model on the heap that is destroyed only when no exception passes.
//
// Clp's solves do not survive a failed allocation: a throw from inside primal() or
// dual() can leave in the model a block it has already freed (the steepest-edge
// pricing frees its saved weights before it allocates the new ones), and the model's
// destructor then frees that block a second time.  A model that a throw leaves behind
// is therefore given up, not destroyed: its memory is lost, and the throw reaches the
// caller's handler, which reports the failed allocation.
#pragma once

#include <exception>

#include <ClpSimplex.hpp>

namespace ipm {

class ClpHold {
 public:
  // Empty; reset() gives it a model.
  ClpHold() = default;
  ~ClpHold() { reset(); }
  ClpHold(const ClpHold &) = delete;
  ClpHold &operator=(const ClpHold &) = delete;

  // Holds p (may be null) instead of the model held so far, which is destroyed, or
  // given up while an exception passes.
  void reset(ClpSimplex *p = nullptr) {
    if (std::uncaught_exceptions() == uncaught_) delete model_;
    model_ = p;
  }
  ClpSimplex &operator*() const { return *model_; }
  ClpSimplex *operator->() const { return model_; }
  explicit operator bool() const { return model_ != nullptr; }

 private:
  ClpSimplex *model_ = nullptr;
  // Exceptions already passing when the holder was made: they do not concern it.
  int uncaught_ = std::uncaught_exceptions();
};

}  // namespace ipm
