// The chains of reduced models: a reduced model that the host holds keeps links to the
// model it was made from (its parent, its root, its unreduced model), and its solves and
// queries read that model through them.  The host may delete the source first, also
// while a call on one of its reduced models runs on another thread.
#pragma once

#include "kavor.h"

struct ModelListNode;

// Puts a reduced model at the head of its source's chain of reduced models, under the
// environment's model-list guard (a deletion of another reduced model of the source may
// run on another thread).  Both models belong to one environment.
void mdl_link_reduced(KXmodel reduced, KXmodel source);

// A deleted model leaves the chain of its source.  The reduced models made from it lose
// their parent link to it; they move into the chain of its own source when it has one
// (their root is still that chain's root), or else each becomes the root of what was
// derived from it.  The caller holds the guard of the environment's model list.
void mdl_release_reduced_chain(KXmodel model);

// True when calls on reduced models below the model run: the model, already unlinked
// from the environment's list (node is its list node), is then left to the last of them
// to free.  The caller holds the guard of the environment's model list.
bool mdl_defer_deletion(KXmodel model, ModelListNode *node);

// Frees an unlinked model and its list node (the end of a deletion).
void mdl_free_unlinked(KXmodel model, ModelListNode *node);

// For the length of a call on a reduced model: the models above it in the chains are
// held, so that a deletion of one of them on another thread neither frees it nor clears
// the links this call reads until the call ends.  A call on a model outside any chain
// holds nothing (and takes no lock); a nested call on a model this thread already holds
// adds nothing.
class ReducedChainHold {
 public:
  explicit ReducedChainHold(KXmodel model);
  ~ReducedChainHold();
  ReducedChainHold(const ReducedChainHold &) = delete;
  ReducedChainHold &operator=(const ReducedChainHold &) = delete;

 private:
  KXmodel model_ = nullptr;  // null when the hold holds nothing
  const ReducedChainHold *outer_ = nullptr;
};
