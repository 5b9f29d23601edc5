// Plain-text reports of a solved stochastic program: one scenario (probability,
// objective, parameter outcomes, primal and dual values of every core column and row
// with its stage) or the node of one scenario at one stage, to a file or to standard
// output.  The numbers are those the solution getters return.
#include <cstdio>
#include <string>
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "runtime/util.h"
#include "stoch/scenario_model.h"
#include "stoch/scenario_solution.h"
#include "stoch/smps_write.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"
#include "stoch/stoc_services.h"
#include "stoch/stoc_sort.h"
#include "runtime/c_locale.h"

namespace {

std::string num(double v) {
  // The text comes back as a std::string, so the c_str() that callers pass to fprintf stays valid
  // until that whole statement ends, even with two calls in one line.
  char buf[64];
  sp_sprint_num(buf, v);
  return buf;
}

// The output of one report: a named file (closed at the end) or standard output.
struct Out {
  std::FILE *f = nullptr;
  // Set only for a file opened here, so standard output is never closed by the destructor.
  bool own = false;
  // Closes the file on every way out of a report, including the early returns after a failed name
  // lookup; what was printed up to then stays in the file.
  ~Out() {
    if (own && f) std::fclose(f);
  }
  // A null name selects standard output. On failure f stays null, so callers must test the result
  // before they print.
  int open(const char *name) {
    if (!name) {
      f = stdout;
      return 0;
    }
    if (!sp_name_fits(name)) return KXERR_COULD_NOT_OPEN_FILE;
    int rc = 0;
    f = util_fopen(name, "wt", &rc);
    own = f != nullptr;
    return rc;
  }
};

// Copies the name of stage k into buf, which must hold at least 24 characters for the fallback. A
// model without stage names is no error: stage 3 is then shown as TIME0003. Other errors go back
// to the caller.
int stage_name(StocData *s, int k, char *buf) {
  const int rc = KXgetStageName(s->model, k, buf);
  if (rc == KXERR_INFORMATION_NOT_AVAILABLE) {
    std::snprintf(buf, 24, "TIME%04d", k);
    return 0;
  }
  return rc;
}

// Scenarios are numbered from 0 here, so without a name list scenario 7 appears as _SC000007.
int scenario_name(StocData *s, int j, char *buf) {
  if (s->scen_names.text && s->scen_names.count > 0) return sp_get_scenario_name(s, j, buf);
  std::snprintf(buf, 24, "_SC%06d", j);
  return 0;
}

// Stage of a core row (which 3) or column of the model's own numbering, -1 for none.
int model_stage(const StocData *s, int index, int which) {
  // The stage lookup works on positions in stage order. When the ordered flag is set, the model
  // index is first mapped through row_pos or col_pos; without the flag, or without the map, the
  // index already serves as the position.
  const StocStruct &st = s->stoc;
  int pos = index;
  if (st.sflags & SP_SF_ORDERED) {
    const int *p = which == 3 ? st.row_pos : st.col_pos;
    if (p) pos = p[index];
  }
  return sp_element_stage(&st, pos, which);
}

// The four value sections of a scenario report.
int write_scenario(StocData *s, int j, const char *name) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  // With chance constraints the duals and reduced costs are not requested, so y and dj keep their
  // initial zeros and those report columns print as zero.
  const bool cc = s->chance.count != 0;
  int S = 0, n = 0, m = 0;
  int rc = KXgetStocInfo(s->model, 2220, -1, &S);
  if (rc) return rc;
  if (j < 0 || j >= S) return KXERR_INDEX_OUT_OF_RANGE;
  rc = KXgetInfo(s->model, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(s->model, KX_IINFO_NUM_CONS, &m);
  if (rc) return rc;
  // The extra element keeps data() usable for a model with no rows or no columns.
  std::vector<double> x(static_cast<size_t>(n) + 1), y(static_cast<size_t>(m) + 1, 0.0),
      slack(static_cast<size_t>(m) + 1), dj(static_cast<size_t>(n) + 1, 0.0);
  double prob = -1.0, obj = 0.0;
  // A missing probability does not stop the report; the header then shows -1.
  if (KXgetProbabilityByScenario(s->model, j, &prob) != 0) prob = -1.0;
  // All solution values are fetched before the output is opened, so an error here returns without
  // touching the named file.
  rc = sp_scen_primal(s, j, x.data(), &obj);
  if (!rc && !cc) rc = sp_scen_duals(s, j, y.data());
  if (!rc && !cc) rc = sp_scen_redcost(s, j, dj.data());
  if (!rc) rc = sp_scen_slacks(s, j, slack.data());
  if (rc) return rc;
  Out out;
  rc = out.open(name);
  if (rc) return rc;
  std::FILE *f = out.f;
  char sname[256], stg[256], item[256];
  rc = scenario_name(s, j, sname);
  if (rc) return rc;
  std::fprintf(f, "\n!%s", std::string(65, '/').c_str());
  std::fprintf(f, "\nScenario %d <%s>, Probability = %g\n", j, sname, prob);
  std::fprintf(f, "\nObjective Value = %g\n", obj);
  // If the count cannot be read it is taken as 0, which leaves out the parameter section and lets
  // the report go on.
  int nspar = 0;
  if (KXgetInfo(s->model, KX_IINFO_NUM_SPARS, &nspar) != 0) nspar = 0;
  if (nspar > 0) {
    std::vector<double> v(static_cast<size_t>(nspar));
    // Receives the probability the call also returns; the header has already printed its own.
    double p = 0;
    rc = spc_get_scenario_outcomes(s, j, v.data(), &p);
    if (rc) return rc;
    std::fprintf(f, "\nStochastic Parameters\n");
    std::fprintf(f, "\n%12s %16s %16s\n\n", "Index", "StocParam", "Outcome");
    for (int k = 0; k < nspar; ++k) {
      rc = sp_get_spar_name(s, k, item);
      if (rc) return rc;
      std::fprintf(f, "%12d %16s %16s\n", k, item, num(v[static_cast<size_t>(k)]).c_str());
    }
  }
  std::fflush(f);
  std::fprintf(f, "\nPrimal Solution\n");
  std::fprintf(f, "\n%12s %16s %16s %16s\n\n", "Period", "Variable", "Value/Activity", "Reduced Cost");
  for (int i = 0; i < n; ++i) {
    // Columns and rows are walked in the model's numbering, so each line needs its own stage
    // lookup: kind 0 for a column here, kind 3 for a row below.
    rc = stage_name(s, model_stage(s, i, 0), stg);
    if (!rc) rc = spc_smps_col_name(s->model, i, item);
    if (rc) return rc;
    // The widths are minimums: a name longer than 16 characters is printed whole and shifts the
    // rest of its line.
    std::fprintf(f, "%12s %16s %16s %16s\n", stg, item, num(x[static_cast<size_t>(i)]).c_str(),
                 num(dj[static_cast<size_t>(i)]).c_str());
  }
  std::fflush(f);
  std::fprintf(f, "\nDual Solution\n");
  std::fprintf(f, "\n%12s %16s %16s %16s\n\n", "Period", "Constraint", "Value/Activity", "Slacks");
  for (int r = 0; r < m; ++r) {
    rc = stage_name(s, model_stage(s, r, 3), stg);
    if (!rc) rc = spc_smps_row_name(s->model, r, item);
    if (rc) return rc;
    std::fprintf(f, "%12s %16s %16s %16s\n", stg, item, num(y[static_cast<size_t>(r)]).c_str(),
                 num(slack[static_cast<size_t>(r)]).c_str());
  }
  std::fflush(f);
  return 0;
}

int write_node(StocData *s, int j, int k, const char *name) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  const StocStruct &st = s->stoc;
  // The range test comes first because k indexes the per-stage count arrays on the next line.
  if (k < 0 || k >= st.nstages || !st.stage_ncols || !st.stage_nrows) return KXERR_INDEX_OUT_OF_RANGE;
  const int c = st.stage_ncols[k], r = st.stage_nrows[k];
  std::vector<double> x(static_cast<size_t>(c) + 1), y(static_cast<size_t>(r) + 1);
  int rc = sp_node_primal(s, j, k, x.data());
  if (!rc) rc = sp_node_duals(s, j, k, y.data());
  if (rc) return rc;
  Out out;
  rc = out.open(name);
  if (rc) return rc;
  std::FILE *f = out.f;
  char sname[256], stg[256], item[256];
  rc = scenario_name(s, j, sname);
  if (!rc) rc = stage_name(s, k, stg);
  if (rc) return rc;
  std::fprintf(f, "\nScenario %d <%s>, Stage %d <%s>\n", j, sname, k, stg);
  // Start of the stage's block within the stage order. The values in x and y are counted from 0
  // inside the stage, so with c0 = 4 the value x[2] belongs to position 6.
  const int c0 = st.stage_col_beg ? st.stage_col_beg[k] : 0, r0 = st.stage_row_beg ? st.stage_row_beg[k] : 0;
  const bool ordered = (st.sflags & SP_SF_ORDERED) != 0;
  std::fprintf(f, "\nPrimal Solution\n");
  std::fprintf(f, "\n%12s %16s %16s\n\n", "Period", "Variable", "Value/Activity");
  for (int i = 0; i < c; ++i) {
    // Turns the position back into the model's column, the reverse of the mapping in model_stage,
    // because names are looked up by model index.
    const int col = ordered && st.col_order ? st.col_order[c0 + i] : c0 + i;
    rc = spc_smps_col_name(s->model, col, item);
    if (rc) return rc;
    std::fprintf(f, "%12s %16s %16s\n", stg, item, num(x[static_cast<size_t>(i)]).c_str());
  }
  std::fprintf(f, "\nDual Solution\n");
  std::fprintf(f, "\n%12s %16s %16s\n\n", "Period", "Constraint", "Value/Activity");
  for (int i = 0; i < r; ++i) {
    const int row = ordered && st.row_order ? st.row_order[r0 + i] : r0 + i;
    rc = spc_smps_row_name(s->model, row, item);
    if (rc) return rc;
    std::fprintf(f, "%12s %16s %16s\n", stg, item, num(y[static_cast<size_t>(i)]).c_str());
  }
  return 0;
}

}  // namespace

KXAPI int KXwriteScenarioSolutionFile(KXmodel pModel, int jScenario, const char *pszFname) {
  // Declared outside the guarded call, so the locale setting covers all the printing done inside
  // it.
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return write_scenario(sampled_or_own(pModel), jScenario, pszFname);
  });
}

KXAPI int KXwriteNodeSolutionFile(KXmodel pModel, int jScenario, int iStage, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    // The scenario and stage indices are applied to the record that sampled_or_own returns, which
    // need not be the model's own.
    return write_node(sampled_or_own(pModel), jScenario, iStage, pszFname);
  });
}
