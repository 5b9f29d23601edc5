// Handles that a language binding keeps on environments, models, samples and random
// generators: tables of 100 slots made on the first store, and the model's block of
// twelve handles.  A model the library derived from another keeps its handles on the
// model it came from.
#include "env/env.h"
#include "model/model.h"
#include "model/reduced_chain.h"
#include "model/solution.h"
#include "random/binding_slots.h"
#include "runtime/mem.h"

namespace {

constexpr int kSlotCount = 100;
constexpr int kModelHandleCount = 12;

enum { kKindEnv = 0, kKindModel = 1, kKindSample = 2, kKindGenerator = 3 };

KXmodel root_model(KXmodel m) {
  while (m->pParentModel) m = m->pParentModel;
  return m;
}

// The owner's slot table for kinds 1 to 3 as the address of its table pointer; null
// for any other kind or an owner that keeps no table.  Environments (kind 0) keep
// theirs in an untyped field and are handled by the callers.
void ***slot_table(void *owner, int kind) {
  switch (kind) {
    case kKindModel:
      return &root_model(static_cast<KXmodel>(owner))->pBindingTable;
    case kKindSample:
      return rnd_sample_binding_slots(owner);
    case kKindGenerator:
      return rnd_generator_binding_slots(owner);
    default:
      return nullptr;
  }
}

int make_slots(void ***table) {
  void *block = nullptr;
  if (mem_calloc_words(&block, kSlotCount) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  *table = static_cast<void **>(block);
  return 0;
}

}  // namespace

KXAPI int KXgetJavaHandle(void *pOwner, int nKind, int nIndex, void **ppvHandle) {
  if (!pOwner) return KXERR_ILLEGAL_NULL_POINTER;
  // A model's table is kept on its root, which may be the source of a reduced model.
  ReducedChainHold hold(nKind == kKindModel ? static_cast<KXmodel>(pOwner) : nullptr);
  if (!ppvHandle) return 0;
  if (nIndex < 0 || nIndex >= kSlotCount) return KXERR_INDEX_OUT_OF_RANGE;
  if (nKind == kKindEnv) {
    // An environment's table answers for every slot, empty ones included.
    void **table = static_cast<void **>(static_cast<KXenv>(pOwner)->bindingHandles);
    if (!table) return KXERR_INFORMATION_NOT_AVAILABLE;
    *ppvHandle = table[nIndex];
    return 0;
  }
  void ***table = slot_table(pOwner, nKind);
  if (!table || !*table || !(*table)[nIndex]) return KXERR_INFORMATION_NOT_AVAILABLE;
  *ppvHandle = (*table)[nIndex];
  return 0;
}

KXAPI int KXsetJavaHandle(void *pOwner, int nKind, int nIndex, void **ppvHandle) {
  if (!pOwner) return KXERR_ILLEGAL_NULL_POINTER;
  // A model's table is kept on its root, which may be the source of a reduced model.
  ReducedChainHold hold(nKind == kKindModel ? static_cast<KXmodel>(pOwner) : nullptr);
  if (!ppvHandle) return 0;
  if (nIndex < 0 || nIndex >= kSlotCount) return KXERR_INDEX_OUT_OF_RANGE;
  if (nKind == kKindEnv) {
    KXenv env = static_cast<KXenv>(pOwner);
    void **table = static_cast<void **>(env->bindingHandles);
    if (!table) {
      if (make_slots(&table) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      env->bindingHandles = table;
    }
    table[nIndex] = *ppvHandle;
    return 0;
  }
  void ***table = slot_table(pOwner, nKind);
  if (!table) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!*table && make_slots(table) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  (*table)[nIndex] = *ppvHandle;
  return 0;
}

KXAPI int KXsetModelJavaHandles(KXmodel pModel, void **ppv1, void **ppv2, void **ppv3,
                                void **ppv4, void **ppv5, void **ppv6, void **ppv7,
                                void **ppv8, void **ppv9, void **ppv10, void **ppv11,
                                void **ppv12) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  KXmodel root = root_model(pModel);
  if (!root->pBindingHandles) {
    int rc = mdl_alloc_java_handles(root);
    if (rc) return rc;
  }
  void **const values[kModelHandleCount] = {ppv1, ppv2, ppv3, ppv4,  ppv5,  ppv6,
                                            ppv7, ppv8, ppv9, ppv10, ppv11, ppv12};
  for (int k = 0; k < kModelHandleCount; ++k)
    if (values[k]) root->pBindingHandles[k] = *values[k];
  return 0;
}

KXAPI int KXgetModelJavaHandles(KXmodel pModel, void **ppv1, void **ppv2, void **ppv3,
                                void **ppv4, void **ppv5, void **ppv6, void **ppv7,
                                void **ppv8, void **ppv9, void **ppv10, void **ppv11,
                                void **ppv12) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  KXmodel root = root_model(pModel);
  if (!root->pBindingHandles) return KXERR_INFORMATION_NOT_AVAILABLE;
  void **const results[kModelHandleCount] = {ppv1, ppv2, ppv3, ppv4,  ppv5,  ppv6,
                                             ppv7, ppv8, ppv9, ppv10, ppv11, ppv12};
  for (int k = 0; k < kModelHandleCount; ++k)
    if (results[k]) *results[k] = root->pBindingHandles[k];
  return 0;
}
