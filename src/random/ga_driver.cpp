// The genetic search on a loaded model and the generation loop: the initial
// population, then selection with crossover, mutation, evaluation, merge and elitist
// survival in every further generation.
#include <cmath>

#include "random/ga.h"
#include "runtime/guard.h"

// The population size must be set and no data loaded yet, because ga_store_data refuses both other
// cases. The fields that tie the instance to the model are written only after that call succeeds,
// so a failed load leaves the evaluation function set before in place.
int ga_load_model(GaInstance *ga, KXmodel model) {
  if (!ga || !model) return KXERR_ILLEGAL_NULL_POINTER;
  return run_guarded([&]() -> int {
    int ncont = 0, nvars = 0, ncons = 0;
    int rc = KXgetInfo(model, KX_IINFO_NUM_CONT, &ncont);
    if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &nvars);
    if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &ncons);
    if (rc) return rc;
    if (nvars < 0 || ncons < 0) return KXERR_INTERNAL_ERROR;
    // The extra element gives data() a real address even when the model has no rows or no columns.
    std::vector<char> types(nvars + 1), rows(ncons + 1);
    std::vector<double> lo(nvars + 1), hi(nvars + 1);
    int sense = 1;
    if ((rc = KXgetVarType(model, types.data())) != 0) return rc;
    rc = KXgetLPData(model, &sense, nullptr, nullptr, nullptr, rows.data(), nullptr, nullptr, nullptr, nullptr,
                     lo.data(), hi.data());
    if (rc) return rc;
    std::vector<double> minReal, maxReal, minBin, maxBin;
    std::vector<int> bits, realCol, binCol, colPos(nvars);
    for (int j = 0; j < nvars; ++j) {
      if (types[j] == 'C') {
        colPos[j] = static_cast<int>(realCol.size());
        realCol.push_back(j);
        minReal.push_back(lo[j]);
        maxReal.push_back(hi[j]);
      } else {
        colPos[j] = static_cast<int>(binCol.size());
        binCol.push_back(j);
        minBin.push_back(lo[j]);
        maxBin.push_back(hi[j]);
        // A column with equal bounds has one bit, which decodes to its bound.
        const double range = hi[j] - lo[j];
        // A range of 1 gives ceil(0) + 1 = 1 bit and a range of 7 gives ceil(2.81) + 1 = 4 bits.
        const double b = range > 0 ? std::ceil(std::log(range) / std::log(2.0)) + 1 : 1;
        // An infinite range, or one so small that b falls below 1, becomes GA_MAX_BITS + 1. That
        // value is out of range on purpose: ga_store_data then rejects the load with
        // KXERR_ERROR_IN_INPUT.
        bits.push_back(b >= 1 && b <= GA_MAX_BITS ? static_cast<int>(b) : GA_MAX_BITS + 1);
      }
    }
    if (static_cast<int>(realCol.size()) != ncont || static_cast<int>(realCol.size() + binCol.size()) != nvars)
      return KXERR_INTERNAL_ERROR;
    const int nreal = static_cast<int>(realCol.size()), nbin = static_cast<int>(binCol.size());
    rc = ga_store_data(ga, 1, ncons, nreal, nbin, minReal.data(), maxReal.data(), minBin.data(), maxBin.data(),
                       bits.data());
    if (rc) return rc;
    // The search minimises throughout, so a maximised objective is negated in ga_model_eval;
    // reports multiply by the same factor again to show the model's own sign.
    ga->sense = sense == KX_MAX ? -1 : 1;
    ga->model = model;
    ga->real_col = realCol;
    ga->bin_col = binCol;
    ga->col_pos = colPos;
    ga->work.assign(nvars, 0.0);
    ga->row_values.assign(ncons, 0.0);
    ga->row_types.assign(rows.begin(), rows.begin() + ncons);
    ga->eval = ga_model_eval;
    ga->eval_data = nullptr;
    return 0;
  });
}

// Scatters the two groups of variables back to their model columns in ga->work, then asks the
// model for row values and objective. The buffers belong to the instance, so two evaluations on
// one instance must not overlap.
int ga_model_eval(GaInstance *ga, const double *real, const double *decoded, const std::vector<std::vector<int>> &,
                  double *obj, double *con, void *) {
  if (!ga || !ga->model) return KXERR_ILLEGAL_NULL_POINTER;
  for (int j = 0; j < ga->nreal; ++j) ga->work[ga->real_col[j]] = real[j];
  for (int j = 0; j < ga->nbin; ++j) ga->work[ga->bin_col[j]] = decoded[j];
  int rc = 0;
  if (ga->ncon > 0) rc = KXcalcConFunc(ga->model, -1, ga->work.data(), ga->row_values.data());
  double f = 0;
  const int rc2 = KXcalcObjFunc(ga->model, ga->work.data(), &f);
  // The first error wins, but the outputs are still filled in below.
  if (!rc) rc = rc2;
  for (int i = 0; i < ga->ncon; ++i) {
    const double v = ga->row_values[i];
    switch (ga->row_types[i]) {
      case 'G': con[i] = -v; break;
      // An equality row is violated on either side, so row values of 2 and -2 both give -2;
      // ga_evaluate_ind adds up values below the feasibility threshold.
      case 'E': con[i] = -std::fabs(v); break;
      default: con[i] = v; break;
    }
  }
  obj[0] = f * ga->sense;
  return rc;
}

namespace {

void write_generation(GaInstance *ga, int g) {
  if (!ga->f_all) return;
  std::fprintf(ga->f_all, "# gen = %d\n", g);
  ga_report_pop(ga, ga->parent, ga->f_all);
}

void flush_reports(GaInstance *ga) {
  for (std::FILE *f : {ga->f_initial, ga->f_final, ga->f_best, ga->f_all, ga->f_param})
    if (f) std::fflush(f);
}

int run(GaInstance *ga) {
  ga_msg(ga, 2, "\nGenerating initial population...");
  if (!ga->eval) return KXERR_USER_FUNCTION_NOT_SUPPLIED;
  int rc = ga_init_pop(ga, ga->parent);
  if (rc) return rc;
  ga_decode_pop(ga, ga->parent);
  if ((rc = ga_evaluate_pop(ga, ga->parent)) != 0) return rc;
  // The first tournaments compare crowding distances, so the parents need them before the loop
  // starts.
  ga_rank_and_crowd(ga, ga->parent);
  ga_report_pop(ga, ga->parent, ga->f_initial);
  write_generation(ga, 1);
  ga_msg(ga, 1, "\n gen = 1");
  // The initial population counts as generation 1, so ngen = 1 ends without any crossover or
  // mutation.
  for (int g = 2; g <= ga->ngen; ++g) {
    ga_selection(ga, ga->parent, ga->child);
    ga_mutate_pop(ga, ga->child);
    ga_decode_pop(ga, ga->child);
    // A failure here leaves the parents as the last completed generation, since they are
    // overwritten only by the survival step below.
    if ((rc = ga_evaluate_pop(ga, ga->child)) != 0) return rc;
    ga_merge(ga, ga->parent, ga->child, ga->mixed);
    ga_fill_nondominated_sort(ga, ga->mixed, ga->parent);
    write_generation(ga, g);
    ga_msg(ga, 1, "\n gen = %d", g);
    flush_reports(ga);
  }
  ga_msg(ga, 1, "\nEvolution completed...");
  return 0;
}

}  // namespace

int ga_run(GaInstance *ga) {
  // The populations exist once data is loaded, and the generator once ga_init has succeeded.
  if (!ga || !ga->parent || !ga->child || !ga->mixed) return KXERR_ILLEGAL_NULL_POINTER;
  if (!ga->rg) return KXERR_ILLEGAL_NULL_POINTER;
  return run_guarded([&] { return run(ga); });
}
