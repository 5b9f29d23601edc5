// Random-generator handles: creation by type, seeding, uniform and integer draws, and
// the distribution a generator may carry, whose draws invert its CDF at a uniform.
#include <cmath>
#include <new>

#include "random/rg.h"
#include "random/samp.h"
#include "runtime/mem.h"

double rg_draw(KXrgRec *g) {
  if (!g->seeded && g->type != KX_RG_SYSTEM) {
    // Unseeded state would give a constant stream for several types (0.0 or 1.0 on
    // every draw); the thread's own generator of type 0 is never reset here.
    g->seed_fn(g, RG_DEFAULT_SEED);
    g->seeded = true;
  }
  return g->draw_fn(g);
}

// lo + floor((hi - lo + 1) u), formed in 64 bits so that neither hi + 1 nor the span
// overflows, and clamped to [lo, hi] (a uniform of exactly 1 would give hi + 1).
int rg_uniform_int(KXrgRec *g, int lo, int hi) {
  if (lo >= hi) return lo;
  const double u = rg_draw(g);
  const double w = (1.0 - lo + hi) * u;
  long long v = static_cast<long long>(lo) + static_cast<long long>(std::floor(w));
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return static_cast<int>(v);
}

KXAPI KXrg KXcreateRG(KXenv pEnv, int nType) {
  KXrgRec *g = new (std::nothrow) KXrgRec();
  if (!g) return nullptr;
  g->env = pEnv;
  rg_set_type(g, nType);
  return g;
}

KXAPI void KXsetRGSeed(KXrg pRG, unsigned int nSeed) {
  if (!pRG) return;
  pRG->seed_fn(pRG, nSeed);
  pRG->seeded = true;
  pRG->init_seed = nSeed;
}

KXAPI unsigned int KXgetInitSeed(KXrg pRG) { return pRG ? pRG->init_seed : 0u; }

KXAPI double KXgetDoubleRV(KXrg pRG) { return pRG ? rg_draw(pRG) : 0.0; }

KXAPI int KXgetInt32RV(KXrg pRG, int nLow, int nHigh) {
  return pRG ? rg_uniform_int(pRG, nLow, nHigh) : nLow;
}

KXAPI int KXsetDistrRG(KXrg pRG, int nDistType) {
  if (!pRG) return KXERR_ILLEGAL_NULL_POINTER;
  KXsampDelete(&pRG->dist_sample);
  int err = 0;
  pRG->dist_sample = KXsampCreate(pRG->env, nDistType, &err);
  return err;
}

KXAPI int KXsetDistrParamRG(KXrg pRG, int nParam, double dValue) {
  if (!pRG) return KXERR_ILLEGAL_NULL_POINTER;
  return KXsampSetDistrParam(pRG->dist_sample, nParam, dValue);
}

KXAPI int KXgetDistrRV(KXrg pRG, double *pdResult) {
  if (!pRG || !pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pRG->dist_sample) return KXERR_INFORMATION_NOT_AVAILABLE;
  const double u = rg_draw(pRG);
  return KXsampEvalDistr(pRG->dist_sample, KX_FUNC_CDFINV, u, pdResult);
}

KXAPI void KXdisposeRG(KXrg *ppRG) {
  if (!ppRG || !*ppRG) return;
  KXrgRec *g = *ppRG;
  KXsampDelete(&g->dist_sample);
  mem_free(&g->binding_slots);
  delete g;
  *ppRG = nullptr;
}
