// The integer solution record and the global-optimiser result: creation, re-sizing to
// the model's column count, and release.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

// Re-sizes a primal array from oldLen to n doubles, zeroing the new tail; a prepared
// array of n doubles replaces it instead.
int resize_primal(double **x, int *len, int n, double **prepared) {
  // A negative column count is treated as 0, so neither the stored length nor the size arithmetic
  // below can go negative.
  n = std::max(0, n);
  if (prepared && *prepared) {
    // Ownership of the prepared array passes to the record: *prepared is nulled so that the
    // caller's clean-up cannot free it a second time. Nothing is allocated on this path, so it
    // cannot fail. The array must already hold n doubles, since its contents are taken as they
    // are.
    mem_free(x);
    *x = *prepared;
    *prepared = nullptr;
    *len = n;
    return 0;
  }
  // A missing array counts as length 0, whatever *len says, so that all n entries get zeroed. With
  // old 3 and n 5, entries 3 and 4 are cleared; with n 2 nothing is.
  const int old = *x ? std::max(0, *len) : 0;
  if (mem_realloc_doubles(x, n, MEM_HERE) != 0) {
    *len = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (*x && n > old) std::memset(*x + old, 0, sizeof(double) * (n - old));
  *len = n;
  return 0;
}

// The size pair is cleared along with the arrays because mip_values_at_incumbent compares it with
// the model's size to decide whether they are still usable.
void free_mip_dual_arrays(MipSolution *s) {
  mem_free(&s->padDj);
  mem_free(&s->padY);
  mem_free(&s->panRstatus);
  mem_free(&s->panCstatus);
  s->nValuesCons = s->nValuesVars = 0;
}

// An nObjSense of 1 gives -1e30 and -1 gives 1e30.
double fresh_best_bound(KXmodel model) { return -model->nObjSense * 1e30; }

int create_mip_solution(KXmodel model) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(MipSolution), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  // The record starts as zeroed bytes, so only fields whose starting value is not 0 are set below.
  MipSolution *s = reinterpret_cast<MipSolution *>(raw);
  if (model->nVars > 0 && mem_calloc_doubles(&s->padX, model->nVars, MEM_HERE) != 0) {
    mem_free(&s);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  s->nXLen = std::max(0, model->nVars);
  s->nLastBranchStatus = -1;
  s->dTimeToStop = -1.0;
  s->nMipStatus = KX_STATUS_UNKNOWN;
  s->dBestBound = fresh_best_bound(model);
  // The record is attached last, so a failed allocation above leaves the model unchanged.
  model->pMipSolution = s;
  return 0;
}

int create_gop_solution(KXmodel model) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(GopSolution), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  GopSolution *s = reinterpret_cast<GopSolution *>(raw);
  if (model->nVars > 0 && mem_calloc_doubles(&s->padX, model->nVars, MEM_HERE) != 0) {
    mem_free(&s);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  s->nXLen = std::max(0, model->nVars);
  s->nGopStatus = KX_STATUS_UNKNOWN;
  model->pGopSolution = s;
  return 0;
}

}  // namespace

int mdl_resize_mip_solution(KXmodel model) { return mdl_resize_mip_solution(model, nullptr); }

// If the model has no record yet, a new zeroed one is made and prepared is not touched, so that
// array still belongs to the caller. Otherwise the record takes it over.
int mdl_resize_mip_solution(KXmodel model, double **prepared) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pMipSolution) return create_mip_solution(model);
  MipSolution *s = model->pMipSolution;
  // Values at the incumbent belong to the old solve; they are computed again on
  // request.
  free_mip_dual_arrays(s);
  if (resize_primal(&s->padX, &s->nXLen, model->nVars, prepared) != 0) {
    // After a failed re-size the whole record goes, rather than staying with a length that does
    // not match the model.
    mdl_free_mip_solution(&model->pMipSolution);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  s->nMipStatus = KX_STATUS_UNKNOWN;
  return 0;
}

int mdl_init_mip_solution(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pMipSolution) return create_mip_solution(model);
  int rc = mdl_resize_mip_solution(model);
  if (rc) return rc;
  model->pMipSolution->nMipStatus = KX_STATUS_UNKNOWN;
  model->pMipSolution->dBestBound = fresh_best_bound(model);
  return 0;
}

int mdl_free_mip_solution(MipSolution **pRecord) {
  if (!pRecord || !*pRecord) return 0;
  // The arrays go before the record, because their pointers are stored in it.
  free_mip_dual_arrays(*pRecord);
  mem_free(&(*pRecord)->padX);
  mem_free(pRecord);
  return 0;
}

int mdl_alloc_gop_solution(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pGopSolution) return create_gop_solution(model);
  GopSolution *s = model->pGopSolution;
  if (resize_primal(&s->padX, &s->nXLen, model->nVars, nullptr) != 0) {
    mdl_free_gop_solution(&model->pGopSolution);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  s->nGopStatus = KX_STATUS_UNKNOWN;
  return 0;
}

int mdl_resize_gop_solution(KXmodel model) { return mdl_resize_gop_solution(model, nullptr); }

// Unlike mdl_alloc_gop_solution, this leaves nGopStatus of an existing record as it was.
int mdl_resize_gop_solution(KXmodel model, double **prepared) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pGopSolution) return create_gop_solution(model);
  GopSolution *s = model->pGopSolution;
  if (resize_primal(&s->padX, &s->nXLen, model->nVars, prepared) != 0) {
    mdl_free_gop_solution(&model->pGopSolution);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int mdl_free_gop_solution(GopSolution **pRecord) {
  if (!pRecord || !*pRecord) return 0;
  mem_free(&(*pRecord)->padX);
  mem_free(pRecord);
  return 0;
}

namespace {

// A copy of the len values of x in a fresh array of n doubles, the rest 0.
int primal_copy(const double *x, int len, int n, double **out) {
  *out = nullptr;
  // No entries wanted is a success with a null array, which resize_primal treats as nothing
  // prepared.
  if (n <= 0) return 0;
  if (mem_calloc_doubles(out, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  const int keep = x ? std::min(std::max(0, len), n) : 0;
  if (keep > 0) std::memcpy(*out, x, sizeof(double) * keep);
  return 0;
}

}  // namespace

// Does the allocations for a growth up front while only reading the model, so that running out of
// memory here leaves both records intact. An entry of growth stays null when its record is absent
// or, for the integer one, when withMip is false.
int mdl_prepare_primal_growth(KXmodel model, int n, bool withMip, PrimalGrowth *growth) {
  *growth = PrimalGrowth();
  if (const MipSolution *s = withMip ? model->pMipSolution : nullptr)
    if (primal_copy(s->padX, s->nXLen, n, &growth->mip) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (const GopSolution *s = model->pGopSolution) {
    if (primal_copy(s->padX, s->nXLen, n, &growth->gop) != 0) {
      // The integer copy may already exist at this point and would leak if only the error were
      // returned.
      mdl_discard_primal_growth(growth);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  return 0;
}

void mdl_discard_primal_growth(PrimalGrowth *growth) {
  mem_free(&growth->mip);
  mem_free(&growth->gop);
}
