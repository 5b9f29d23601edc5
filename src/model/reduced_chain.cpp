#include "model/reduced_chain.h"

#include "model/hook_forward.h"
#include "model/model_life.h"
#include "model/model_list_guard.h"
#include "runtime/mem.h"

namespace {

// The holds open on this thread, innermost first.
thread_local const ReducedChainHold *t_innermost = nullptr;

// pReducedSource is written under the list guard and read once without it, by a call
// that checks whether its model lies in a chain at all: its stores release what the
// deletion wrote before them (the cleared links), its unguarded load acquires them.
KXmodel source_of(KXmodel m) { return __atomic_load_n(&m->pReducedSource, __ATOMIC_ACQUIRE); }
void set_source(KXmodel m, KXmodel source) {
  __atomic_store_n(&m->pReducedSource, source, __ATOMIC_RELEASE);
}

// The models derived from r (through any depth of chains) whose root was the deleted
// model take r, the root of their part of the chain now.
void reroot_below(KXmodel r, KXmodel deleted) {
  for (KXmodel c = r->pReducedChild; c; c = c->pReducedSibling) {
    if (c->pTopParent == deleted) c->pTopParent = r;
    if (c->pUnreducedModel == deleted) c->pUnreducedModel = nullptr;
    reroot_below(c, deleted);
  }
}

}  // namespace

void mdl_link_reduced(KXmodel reduced, KXmodel source) {
  ModelListGuard guard(source->pEnv);
  reduced->pReducedSibling = source->pReducedChild;
  set_source(reduced, source);
  source->pReducedChild = reduced;
}

void mdl_release_reduced_chain(KXmodel model) {
  const KXmodel source = model->pReducedSource;
  if (source) {
    KXmodel *link = &source->pReducedChild;
    while (*link && *link != model) link = &(*link)->pReducedSibling;
    if (*link) *link = model->pReducedSibling;
  }
  for (KXmodel r = model->pReducedChild; r;) {
    const KXmodel next = r->pReducedSibling;
    if (r->pParentModel == model) r->pParentModel = nullptr;
    if (r->pUnreducedModel == model) r->pUnreducedModel = nullptr;
    if (source) {
      // Still below the source's chain: a later deletion of the source, or of the root
      // above it, reaches this model and what was derived from it.
      if (r->pTopParent == model) r->pTopParent = source->pTopParent ? source->pTopParent : source;
      r->pReducedSibling = source->pReducedChild;
      source->pReducedChild = r;
      set_source(r, source);
    } else {
      if (r->pTopParent == model) r->pTopParent = nullptr;
      reroot_below(r, model);
      r->pReducedSibling = nullptr;
      set_source(r, nullptr);
    }
    r = next;
  }
  model->pReducedChild = nullptr;
  model->pReducedSibling = nullptr;
  set_source(model, nullptr);
}

bool mdl_defer_deletion(KXmodel model, ModelListNode *node) {
  if (model->nChainCalls <= 0) return false;
  model->pPendingNode = node;
  return true;
}

void mdl_free_unlinked(KXmodel model, ModelListNode *node) {
  mdl_free_contents(model);
  mdl_free_record(&model);
  mem_free(&node);
}

ReducedChainHold::ReducedChainHold(KXmodel model) {
  if (!model || !model->pEnv || !source_of(model)) return;
  for (const ReducedChainHold *h = t_innermost; h; h = h->outer_)
    if (h->model_ == model) return;
  ModelListGuard guard(model->pEnv);
  if (!model->pReducedSource) return;
  for (KXmodel a = model->pReducedSource; a; a = a->pReducedSource) ++a->nChainCalls;
  model_ = model;
  outer_ = t_innermost;
  t_innermost = this;
}

ReducedChainHold::~ReducedChainHold() {
  if (!model_) return;
  t_innermost = outer_;
  // The models above whose deletion waited for this call, nearest first.
  KXmodel pending = nullptr, *tail = &pending;
  {
    ModelListGuard guard(model_->pEnv);
    for (KXmodel a = model_->pReducedSource; a; a = a->pReducedSource) {
      if (--a->nChainCalls > 0 || !a->pPendingNode) continue;
      a->pPendingNext = nullptr;
      *tail = a;
      tail = &a->pPendingNext;
    }
    for (KXmodel p = pending; p; p = p->pPendingNext) {
      mdl_release_reduced_chain(p);
      mdl_drop_hook_links(p);
    }
  }
  while (pending) {
    const KXmodel p = pending;
    pending = p->pPendingNext;
    mdl_free_unlinked(p, p->pPendingNode);
  }
}
