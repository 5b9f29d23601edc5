// Further MIP solutions: a no-good row cuts off the binary assignment of the current
// MIP solution and the MIP is solved again, up to a given number of times (K-best), or
// once with the row left in the model (next-best).
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "mip/bnb.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"
#include "runtime/timestamp.h"

namespace {

// Result file names "%s_%u.sol" are kept within this many bytes, terminator included.
constexpr size_t kNameBuffer = 255;

bool usable(const MipSolution *s) {
  return s && (s->nMipStatus == KX_STATUS_OPTIMAL || s->nMipStatus == KX_STATUS_FEASIBLE);
}

// The no-good row of the model's MIP solution over its [0, 1] integer columns:
// sum_{x_j = 0} x_j - sum_{x_j = 1} x_j >= 1 - |{j : x_j = 1}|.  Empty when there is
// no such column.
struct NoGood {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 1.0;
};

NoGood no_good_row(KXmodel model) {
  NoGood g;
  const MipSolution *s = model->pMipSolution;
  const char *types = model->pachVarTypes;
  if (!types || !s || !s->padX) return g;
  for (int j = 0; j < model->nVars && j < s->nXLen; ++j) {
    if ((types[j] != 'I' && types[j] != 'B') || model->padL[j] != 0.0 || model->padU[j] != 1.0)
      continue;
    const bool one = std::fabs(s->padX[j] - 1.0) < 0.1;
    g.cols.push_back(j);
    g.coefs.push_back(one ? -1.0 : 1.0);
    if (one) g.rhs -= 1.0;
  }
  return g;
}

int add_no_good(KXmodel model, const NoGood &g) {
  const int beg[2] = {0, static_cast<int>(g.cols.size())};
  const double b = g.rhs;
  return KXaddConstraints(model, 1, "G", nullptr, beg, g.coefs.data(), g.cols.data(), &b);
}

int solve_again(KXmodel model, int *pnStatus, TimeStamp start) {
  if (MipSolution *s = model->pMipSolution) mip_free_result_arrays(s);
  mip_free_scratch(model);
  KXfreeSolverMemory(model);
  return mip_solve_driver(model, pnStatus, start, 1);
}

// The file base: the name up to the first '.' of its file part, so that a directory
// holding a dot ("./out.dat", "run.2/out.dat") keeps the files in that directory.
std::string file_base(const char *name) {
  const std::string s(name);
  const size_t sep = s.find_last_of("/\\");
  const size_t dot = s.find('.', sep == std::string::npos ? 0 : sep + 1);
  return dot == std::string::npos ? s : s.substr(0, dot);
}

// The values of a MIP solution that describe its point: the search puts one of them
// back into the model's record when it ends.
struct KeptPoint {
  std::vector<double> x;
  int status = KX_STATUS_UNKNOWN;
  double obj = 0.0, bound = 0.0, pfeas = 0.0, intPfeas = 0.0;
};

KeptPoint keep_point(const MipSolution *s, int n) {
  KeptPoint k;
  k.x.assign(s->padX, s->padX + n);
  k.status = s->nMipStatus;
  k.obj = s->dMipObj;
  k.bound = s->dBestBound;
  k.pfeas = s->dPfeas;
  k.intPfeas = s->dIntPfeas;
  return k;
}

// Resets the model's MIP solution record and writes the kept point into it; the bound
// is put back only with withBound (the reset one holds for any point).
int put_back(KXmodel model, const KeptPoint &k, int n, bool withBound) {
  if (mdl_init_mip_solution(model) != 0 || !model->pMipSolution) return KXERR_NOT_ENOUGH_MEMORY;
  MipSolution *s = model->pMipSolution;
  mip_free_result_arrays(s);
  if (n > 0 && (!s->padX || s->nXLen < n)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int j = 0; j < n; ++j) s->padX[j] = k.x[static_cast<size_t>(j)];
  s->nMipStatus = k.status;
  s->dMipObj = k.obj;
  if (withBound) s->dBestBound = k.bound;
  s->dPfeas = k.pfeas;
  s->dIntPfeas = k.intPfeas;
  return 0;
}

int k_best(KXmodel model, const char *pszFname, KXmipCallbackFunc_t cb, void *cbData, int nMaxSols,
           TimeStamp start) {
  if (model->nLoadState == KX_STATUS_UNLOADED) return KXERR_MODEL_DATA_NOT_LOADED;
  const MipSolution *first = model->pMipSolution;
  const int n = model->nVars > 0 ? model->nVars : 0;
  if (!usable(first) || (n > 0 && (!first->padX || first->nXLen < n)))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  std::string base;
  if (pszFname) {
    base = file_base(pszFname);
    // The longest name this search can make must fit the name buffer; a name that
    // does not is refused before anything is solved or written.
    const unsigned maxK = nMaxSols > 0 ? static_cast<unsigned>(nMaxSols) : 1u;
    if (base.size() + 1 + std::to_string(maxK).size() + 4 >= kNameBuffer) return KXERR_ERROR_IN_INPUT;
  }
  // At most nMaxSols further solutions are asked for: none at all leaves the model,
  // its rows and its solution as they are, with nothing solved, written or handed on.
  if (nMaxSols <= 0) return 0;
  const KeptPoint kept = keep_point(first, n);
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  // A first solution that is only feasible gives way to the best one the search finds
  // when that is at least as good; the last solution found need not be the best.
  KeptPoint better;
  bool haveBetter = false;
  const int rowsBefore = model->nCons;

  int err = 0, added = 0;
  // A failed allocation in the loop (the no-good row, the callback's copy of the point,
  // a file name) ends the search as any other error does: the rows still go again.
  try {
    for (int k = 0;;) {
      const NoGood g = no_good_row(model);
      if (g.cols.empty()) break;
      err = add_no_good(model, g);
      if (err) break;
      ++added;
      err = solve_again(model, nullptr, start);
      // A solve that ends on a limit may still leave a point worth keeping.
      if (kept.status == KX_STATUS_FEASIBLE && usable(model->pMipSolution)) {
        const double found = model->pMipSolution->dMipObj * sense;
        if (haveBetter ? found < better.obj * sense : found <= kept.obj * sense) {
          better = keep_point(model->pMipSolution, n);
          haveBetter = true;
        }
      }
      if (err) break;
      if (!usable(model->pMipSolution)) break;
      ++k;
      if (pszFname) {
        const std::string name = base + "_" + std::to_string(static_cast<unsigned>(k)) + ".sol";
        (void)KXwriteSolutionOfType(model, name.c_str(), 1);
      }
      if (cb) {
        std::vector<double> x(model->pMipSolution->padX, model->pMipSolution->padX + n);
        x.push_back(0.0);
        const double obj = model->pMipSolution->dMipObj;
        int stop;
        {
          HostCallScope scope(model);
          stop = cb(model, cbData, obj, x.data());
        }
        if (stop) {
          err = KXERR_USER_INTERRUPT;
          break;
        }
      }
      if (k >= nMaxSols) break;
    }
  } catch (const std::bad_alloc &) {
    err = KXERR_NOT_ENOUGH_MEMORY;
  }
  // The added rows go again, the last one first.
  for (int r = added - 1; r >= 0; --r) {
    const int row = rowsBefore + r;
    const int rc = KXdeleteConstraints(model, 1, &row);
    if (rc && !err) err = rc;
  }
  if (!haveBetter) {
    // The first solution comes back with its own bound and measures: those of the
    // later solves belong to the model with the added rows.
    const int rc = put_back(model, kept, n, true);
    return rc ? rc : err;
  }
  // The better point stays feasible only: the search's rows excluded the first point's
  // binary values with every completion of them, so no solve proved it optimal, and
  // the bounds of those solves held only with their rows.
  better.status = KX_STATUS_FEASIBLE;
  const int rc = put_back(model, better, n, false);
  return rc ? rc : err;
}

}  // namespace

KXAPI int KXgetKBestMIPSols(KXmodel pModel, const char *pszFname, KXmipCallbackFunc_t pfMIPCallback,
                            void *pvCbData, int nMaxSols) {
  const TimeStamp start = tim_now();
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return run_model_change(pModel,
                          [&] { return k_best(pModel, pszFname, pfMIPCallback, pvCbData, nMaxSols, start); });
}

KXAPI int KXsolveNextBestMIPsols(KXmodel pModel, const char *pszFname,
                                 KXmipCallbackFunc_t pfMIPCallback, void *pvCbData, int nMaxSols) {
  return KXgetKBestMIPSols(pModel, pszFname, pfMIPCallback, pvCbData, nMaxSols);
}

KXAPI int KXgetNextBestMIPSol(KXmodel pModel, int *pnIntModStatus) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  // The status output holds "unknown" on every later return, a refusal included, so
  // that a caller never reads a value left over from before the call.
  if (pnIntModStatus) *pnIntModStatus = KX_STATUS_UNKNOWN;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return KXERR_MODEL_DATA_NOT_LOADED;
  const int rc = run_model_change(pModel, [&] {
    if (usable(pModel->pMipSolution)) {
      const NoGood g = no_good_row(pModel);
      if (g.cols.empty()) return -1;
      const int add = add_no_good(pModel, g);
      if (add) return add;
    }
    return 0;
  });
  if (rc == -1) return 0;
  if (rc) return rc;
  return KXsolveMIP(pModel, pnIntModStatus);
}
