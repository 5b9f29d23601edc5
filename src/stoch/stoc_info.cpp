// The stochastic information items: the loaded program, its event tree, the sizes of
// its deterministic equivalents and the results of the last solve, by item code.
#include <chrono>
#include <cstring>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/event_tree_ops.h"
#include "stoch/deteq.h"
#include "stoch/stage_blocks.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/nbd.h"
#include "stoch/stoc_services.h"

namespace {

// Answers one stochastic information query, chosen by an item code and an optional index such as a
// stage, node or constraint. The public entry makes an empty record when the model has none and
// prefers the sampled copy; the worker then checks the arguments, sizes the event tree if the code
// depends on it, and dispatches. Answers come from stored results, from counts computed on the
// fly, or from an equivalent model that is built on demand. The code fixes the type behind the
// untyped result pointer (int, double or text), so the caller must supply matching storage.
void put_int(void *r, int v) { *static_cast<int *>(r) = v; }
void put_dbl(void *r, double v) { *static_cast<double *>(r) = v; }

bool solved(int status) { return status == 1 || status == 2 || status == 5 || status == 8; }
// Status 4 passes for the objective and bound items but not for items that use solved() alone,
// such as 2202 and 2287.
bool solved_or_unbounded(int status) { return solved(status) || status == 4; }

// The sense kept with the results wins over the model's current one; with neither set it is 1. Its
// sign decides which way the 1e30 placeholders of unsolved items point.
int objsense(const StocData *s) {
  if (s->results.objsense) return s->results.objsense;
  return s->model && s->model->nObjSense ? s->model->nObjSense : 1;
}

// Codes whose answer reads the event tree's counts. A tree-based code left out of this list does
// not trigger the sizing, so it depends on an earlier query or solve having done it.
bool needs_tree(int code) {
  if (code == 1249) return true;
  if (code >= 2210 && code <= 2216) return true;
  if (code == 2219 || code == 2220 || code == 2221 || (code >= 2223 && code <= 2226)) return true;
  if ((code >= 2228 && code <= 2230) || code == 2232) return true;
  if (code == 2234 || code == 2236 || code == 2238 || code == 2239) return true;
  if ((code >= 2252 && code <= 2256) || (code >= 2259 && code <= 2280)) return true;
  if (code == 2292 || code == 2293 || code == 2299 || code == 2300 || code == 2310) return true;
  return code == 2312 || code == 2313 || code == 2326 || code == 2327;
}

// A stage without a list array counts as zero elements, so a kind that never occurs needs no
// storage.
int list_count(const StocTripleList *l, int s) { return l ? l[s].count : 0; }

// Elements of one kind at stage k, or over all stages for k < 0.
int kind_count(const StocStruct *st, int code, int k) {
  const int T = st->nstages;
  int sum = 0;
  // A negative k walks all stages: with T = 3, k = -1 visits 0, 1 and 2, while k = 1 visits stage
  // 1 alone. The caller must have rejected k >= T.
  for (int s = k < 0 ? 0 : k; s < (k < 0 ? T : k + 1); ++s) {
    switch (code) {
      case 2210: sum += list_count(st->stage_stoc[3], s); break;
      case 2211: sum += list_count(st->stage_stoc[2], s); break;
      case 2212: sum += list_count(st->stage_stoc[0], s); break;
      case 2213: sum += list_count(st->stage_stoc[1], s); break;
      case 2214: sum += list_count(st->stage_stoc[5], s); break;
      case 2215: sum += list_count(st->stage_stoc[4], s); break;
      default:
        // Matrix elements are kept per pair of row stage and column stage, so stage s gathers the
        // blocks with column stage 0 to s. For s = 2 these are (2,0), (2,1) and (2,2).
        for (int c = 0; st->pair_stoc && c <= s; ++c) sum += st->pair_stoc[sp_block_index(s, c)].count;
    }
  }
  return sum;
}

// Leaves *S untouched on failure, so callers check the return code before using the count.
int scenarios(const StocData *s, int *S) {
  if (!s->tree.stage_node_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
  *S = sp_scenario_count(&s->stoc, &s->tree);
  return 0;
}

// Sizes of the implicit equivalent: columns (rows when rows is set) over all nodes.
double implicit_size(const StocData *s, bool rows, bool dbl) {
  const StocStruct *st = &s->stoc;
  const EventTree *t = &s->tree;
  double sum = 0.0;
  for (int k = 0; k < st->nstages; ++k) {
    // The node arrays are cumulative, so adjacent entries differ by the nodes of one stage. With
    // starts {0, 1, 3} and 4 and 5 columns per stage, the sum is 1*4 + 2*5 = 14. The double counts
    // serve trees whose node numbers do not fit an int.
    const double nodes = dbl ? t->stage_dnodes[k + 1] - t->stage_dnodes[k]
                             : static_cast<double>(t->stage_node_beg[k + 1] - t->stage_node_beg[k]);
    const int per = rows ? (st->stage_nrows ? st->stage_nrows[k] : 0) : (st->stage_ncols ? st->stage_ncols[k] : 0);
    sum += nodes * per;
  }
  return sum;
}

// Scales an int item of the model by the scenario count, as each scenario of the explicit
// equivalent carries its own copy of the model. Nothing is written when the query fails.
int model_item_times(KXmodel m, int item, int S, void *r) {
  int v = 0;
  const int rc = KXgetInfo(m, item, &v);
  if (rc) return rc;
  put_int(r, S * v);
  return 0;
}

// An item of the explicit (kind 1) or chance-constrained (kind 2) equivalent, which
// is built when it does not exist yet.
int kept_item(StocData *s, int kind, int item, void *r) {
  KXmodel m = kind == 1 ? s->tree.deteqe_model : s->tree.deteqc_model;
  if (!m) {
    int rc = 0;
    m = spc_build_deteq(s, kind, &rc);
    // The build's own error code takes precedence; a null model without an error is reported as
    // information not available.
    if (rc) return rc;
    if (!m) return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  return KXgetInfo(m, item, r);
}

int nac_rows(StocData *s, int *nac) {
  // The count follows the tree's children: build the tree when it is only sized.
  if (!(s->flags & SP_F_TREE_BUILT) && !s->tree.first_child) {
    const int rc = spc_build_event_tree(s);
    if (rc) return rc;
  }
  return sp_count_nac_rows(&s->stoc, &s->tree, nac);
}

// The caller's buffer must hold the whole text, since no length is passed. A missing text becomes
// an empty string, or an error when emptyIsMissing is set.
int copy_text(const char *text, void *r, bool emptyIsMissing) {
  if (emptyIsMissing && (!text || !text[0])) return KXERR_INFORMATION_NOT_AVAILABLE;
  std::strcpy(static_cast<char *>(r), text ? text : "");
  return 0;
}

// Expects the tree to be sized already for the codes that need it. Some cases store a placeholder
// and still return an error, so a written result does not by itself mean success.
int answer(StocData *s, int code, int k, void *r) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  StocResults &res = s->results;
  const int T = st->nstages;
  // A record with a parent, such as a sampled copy, reports the file names of that parent.
  const StocData *files = s->parent ? s->parent : s;
  int S = 0, rc = 0;
  switch (code) {
    case 1249:
      // A negative index asks for the total over all stages, any other for one stage.
      if (k < 0) {
        if (!s->spars) return KXERR_INFORMATION_NOT_AVAILABLE;
        put_int(r, s->spars->count);
        return 0;
      }
      if (k >= T) return KXERR_PARAMETER_OUT_OF_RANGE;
      if (!tree->stage_nspar) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_int(r, tree->stage_nspar[k]);
      return 0;
    case 2003: return copy_text(files->core_file, r, false);
    case 2004: return copy_text(files->stoc_file, r, true);
    case 2005: return copy_text(files->time_file, r, false);
    case 2201:
      // The placeholder is written before the error is returned: 1e30 for sense 1 and -1e30 for
      // sense -1, the worst objective in either case.
      put_dbl(r, solved_or_unbounded(res.status) ? res.obj : objsense(s) * 1e30);
      return solved_or_unbounded(res.status) ? 0 : KXERR_INFORMATION_NOT_AVAILABLE;
    case 2202:
      // Written as a negated range test so that a NaN is refused together with values at or beyond
      // 1e30 in magnitude.
      if (!(res.evpi < 1e30 && res.evpi > -1e30) || !solved(res.status)) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_dbl(r, res.evpi);
      return 0;
    case 2203: case 2204:
      // Status 3 is accepted here as well, because the infeasibilities are still wanted when no
      // objective is available.
      if (!solved_or_unbounded(res.status) && res.status != 3) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_dbl(r, code == 2203 ? res.pinfeas : res.dinfeas);
      return 0;
    case 2205: case 2206:
      if (!solved(res.status)) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_dbl(r, 0.0);
      return 0;
    case 2207: case 2208: case 2209: {
      const int item = code == 2207 ? KX_IINFO_SIM_ITER : code == 2208 ? KX_IINFO_BAR_ITER : KX_IINFO_NLP_ITER;
      // A kept implicit equivalent answers first, then the explicit one; the counters in the
      // results serve only when neither model exists.
      if (tree->deteqi_model) return KXgetInfo(tree->deteqi_model, item, r);
      if (tree->deteqe_model) return KXgetInfo(tree->deteqe_model, item, r);
      put_int(r, code == 2207 ? res.sim_iter : code == 2208 ? res.bar_iter : res.nlp_iter);
      return 0;
    }
    case 2210: case 2211: case 2212: case 2213: case 2214: case 2215: case 2216:
      if (k >= T) return KXERR_PARAMETER_OUT_OF_RANGE;
      put_int(r, kind_count(st, code, k));
      return 0;
    case 2217: put_dbl(r, res.total_time); return 0;
    case 2218: put_int(r, res.status); return 0;
    case 2219: {
      int stage = -1;
      // The stage is stored whatever the return code; it stays -1 unless the helper sets it.
      rc = sp_node_stage(st, tree, k, &stage);
      put_int(r, stage);
      return rc;
    }
    case 2220:
      rc = scenarios(s, &S);
      if (!rc) put_int(r, S);
      return rc;
    case 2221:
      if (!tree->stage_dnodes) return KXERR_INFORMATION_NOT_AVAILABLE;
      // Nodes of the last stage, which are the leaves, given as a double so that a count too large
      // for an int can be returned.
      put_dbl(r, tree->stage_dnodes[T] - tree->stage_dnodes[T - 1]);
      return 0;
    case 2222: put_int(r, T); return 0;
    case 2223: case 2224:
      if (!tree->stage_node_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
      if (code == 2223) put_int(r, tree->stage_node_beg[T]);
      else put_dbl(r, tree->stage_dnodes ? tree->stage_dnodes[T] : tree->stage_node_beg[T]);
      return 0;
    case 2225: case 2226:
      if (k < 0 || k >= T) return KXERR_INDEX_OUT_OF_RANGE;
      if (code == 2225) {
        if (!tree->stage_node_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
        put_int(r, tree->stage_node_beg[k + 1] - tree->stage_node_beg[k]);
        return 0;
      }
      if (tree->stage_dnodes) {
        put_dbl(r, tree->stage_dnodes[k + 1] - tree->stage_dnodes[k]);
        return 0;
      }
      // A stage without node counts can still be answered when its stage_ones entry has reached
      // 1e30; the count is then reported as 1e30.
      if (st->stage_ones && st->stage_ones[k] >= 1e30) {
        put_dbl(r, 1e30);
        return 0;
      }
      return KXERR_INFORMATION_NOT_AVAILABLE;
    case 2228: case 2229: {
      int off = -1;
      rc = code == 2228 ? sp_node_col_offset(st, tree, k, &off) : sp_node_row_offset(st, tree, k, &off);
      put_int(r, off);
      return rc;
    }
    case 2230: case 2232:
      if (!tree->stage_node_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
      // The sum is formed in double and narrowed to int; codes 2231 and 2233 return the same sizes
      // without narrowing.
      put_int(r, static_cast<int>(implicit_size(s, code == 2232, false)));
      return 0;
    case 2231: case 2233:
      if (!tree->stage_dnodes) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_dbl(r, implicit_size(s, code == 2233, true));
      return 0;
    case 2234: case 2238:
      rc = scenarios(s, &S);
      // Each scenario has a full set of the core's columns: 4 scenarios of 10 columns give 40.
      if (!rc) put_int(r, S * st->ncols);
      return rc;
    case 2236: case 2239: {
      int nac = 0;
      rc = scenarios(s, &S);
      if (!rc) rc = nac_rows(s, &nac);
      if (rc) return rc;
      // The full row count adds the non-anticipativity rows to one copy of the core rows per
      // scenario: 6 + 4*10 = 46. Code 2239 returns the 6 alone.
      put_int(r, code == 2239 ? nac : nac + S * st->nrows);
      return 0;
    }
    case 2240: put_int(r, st->ncols); return 0;
    case 2241: put_int(r, st->nrows); return 0;
    case 2242: case 2243:
      if (k < 0 || k >= T) return KXERR_INDEX_OUT_OF_RANGE;
      if (!(code == 2242 ? st->stage_ncols : st->stage_nrows)) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_int(r, code == 2242 ? st->stage_ncols[k] : st->stage_nrows[k]);
      return 0;
    case 2244: case 2245: {
      const NbdContext *c = static_cast<const NbdContext *>(s->nbd_rec);
      // The cut counts live in the decomposition's own tree and are available only while its
      // context is kept.
      if (!c || !c->tree) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_int(r, code == 2244 ? c->tree->fcuts : c->tree->ocuts);
      return 0;
    }
    case 2252: case 2254: case 2255: case 2256:
    case 2260: case 2261: case 2262: case 2263: {
      rc = scenarios(s, &S);
      if (rc) return rc;
      // Two runs of codes map onto consecutive model items: 2254 to 1197 and 2256 to 1199, then
      // 2260 to 1203 and 2263 to 1206. Code 2253 is answered from the built equivalent instead.
      const int item = code <= 2256 ? 1195 + (code - 2252) : 1203 + (code - 2260);
      return model_item_times(s->model, item, S, r);
    }
    case 2253: return kept_item(s, 1, 1196, r);
    case 2264: case 2265: return kept_item(s, 1, 1207 + (code - 2264), r);
    case 2292: return kept_item(s, 1, 1216, r);
    case 2293: return kept_item(s, 1, 1215, r);
    case 2329: return kept_item(s, 1, 1191, r);
    case 2259: {
      // An existing equivalent gives its actual count, but none is built for this query.
      if (tree->deteqe_model) return KXgetInfo(tree->deteqe_model, KX_IINFO_NUM_NONZ, r);
      int nac = 0, nz = 0;
      rc = scenarios(s, &S);
      if (!rc) rc = nac_rows(s, &nac);
      if (!rc) rc = KXgetInfo(s->model, KX_IINFO_NUM_NONZ, &nz);
      // Each non-anticipativity row equates two columns and so adds two nonzeros: 4 scenarios of
      // 25 nonzeros and 6 such rows give 4*25 + 2*6 = 112.
      if (!rc) put_int(r, S * nz + 2 * nac);
      return rc;
    }
    case 2278: put_int(r, tree->n_block); return 0;
    case 2279: put_int(r, tree->n_indep); return 0;
    case 2280: put_int(r, tree->n_cont); return 0;
    case 2281: put_int(r, tree->nexplicit); return 0;
    case 2285:
      if (k < 0) {
        if (!st->spar_table) return KXERR_INFORMATION_NOT_AVAILABLE;
        put_int(r, st->spar_table->count);
        return 0;
      }
      if (k >= T) return KXERR_PARAMETER_OUT_OF_RANGE;
      // Per stage this is the sum of the counts that codes 2215 and 2214 return separately.
      put_int(r, list_count(st->stage_stoc[4], k) + list_count(st->stage_stoc[5], k));
      return 0;
    case 2286: put_int(r, res.ws_stop_scen); return 0;
    case 2287:
      if (!(res.evmu < 1e30 && res.evmu > -1e30) || !solved(res.status)) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_dbl(r, res.evmu);
      return 0;
    case 2288: put_dbl(r, res.ws_obj); return 0;
    case 2289: put_dbl(r, res.ev_obj); return 0;
    case 2294:
      // The bound's placeholder has the opposite sign to the objective's: with sense 1 an unsolved
      // model shows a bound of -1e30 and an objective of 1e30.
      put_dbl(r, solved_or_unbounded(res.status) ? res.best_bound : -objsense(s) * 1e30);
      return solved_or_unbounded(res.status) ? 0 : KXERR_INFORMATION_NOT_AVAILABLE;
    case 2295:
      put_dbl(r, solved_or_unbounded(res.status) ? res.best_obj : objsense(s) * 1e30);
      return solved_or_unbounded(res.status) ? 0 : KXERR_INFORMATION_NOT_AVAILABLE;
    case 2296: put_dbl(r, res.bench_obj); return 0;
    case 2299: put_int(r, s->chance.count); return 0;
    case 2300: case 2309: {
      const ChanceSet &c = s->chance;
      // The index is checked only when there are constraints; a model without them answers 0 for
      // any index.
      if (code == 2300 && k >= c.count && c.count > 0) return KXERR_PARAMETER_OUT_OF_RANGE;
      int n = 0;
      for (int i = 0; i < c.count; ++i) {
        // A negative index covers all constraints, otherwise only constraint k is counted.
        if (k >= 0 && i != k) continue;
        const ChanceConstraint &cc = c.items[i];
        for (int q = 0; q < cc.nrows; ++q) {
          if (code == 2300) {
            ++n;
            continue;
          }
          char type = 0;
          double rhs = 0.0;
          // Code 2309 counts just the equality rows; a row whose data cannot be read is left out
          // without failing the query.
          if (KXgetConstraintDatai(s->model, cc.rows[q], &type, nullptr, &rhs) == 0 && type == 'E') ++n;
        }
      }
      put_int(r, n);
      return 0;
    }
    case 2301: put_int(r, res.in_cb_query); return 0;
    case 2302: put_int(r, res.sbd_count_a); return 0;
    case 2303: put_int(r, res.sbd_count_b); return 0;
    case 2304: put_int(r, res.sbd_count_c); return 0;
    case 2305: put_dbl(r, res.solve_time); return 0;
    case 2306: case 2307: case 2308: {
      // Distance of the parameters' samples to the correlation target; the index picks
      // the measure (1 largest column sum, 2 root of the sum, any other largest entry).
      double m[3] = {0.0, 0.0, 0.0};
      if (!s->model) return KXERR_INFORMATION_NOT_AVAILABLE;
      // The item code itself is passed on, so the sampler's routine tells the three codes apart.
      // All measures are fetched at once and the index selects one.
      rc = KXsampGetCorrDiff(s->model, nullptr, 0, code, &m[0], &m[1], &m[2]);
      if (rc) return rc;
      put_dbl(r, k == 1 ? m[0] : k == 2 ? m[1] : m[2]);
      return 0;
    }
    case 2310:
      if (!s->spar_slots || !s->spar_slots->slots) return KXERR_INFORMATION_NOT_AVAILABLE;
      put_int(r, s->spar_slots->nslots);
      return 0;
    case 2312:
      rc = scenarios(s, &S);
      // Counts one added column for each pair of scenario and chance constraint: 10 core columns,
      // 4 scenarios and 2 constraints give 18.
      if (!rc) put_int(r, st->ncols + S * s->chance.count);
      return rc;
    case 2313: {
      rc = scenarios(s, &S);
      if (rc) return rc;
      int rows = 0;
      for (int i = 0; i < s->chance.count; ++i) rows += s->chance.items[i].nrows;
      // The core already holds the first copy of the constrained rows, so only S - 1 copies are
      // added, plus one row per constraint. With 10 rows, one constraint of 2 rows and 4 scenarios
      // this is 10 + 1 + 3*2 = 17.
      put_int(r, st->nrows + s->chance.count + (S - 1) * rows);
      return 0;
    }
    case 2314: return kept_item(s, 2, 1195, r);
    // Asked of the core model directly, so no equivalent is built.
    case 2315: return KXgetInfo(s->model, 1196, r);
    case 2316: case 2317: case 2318: return kept_item(s, 2, 1197 + (code - 2316), r);
    case 2319: case 2320: case 2321: case 2322: case 2323: case 2324: case 2325:
      // Codes 2319 to 2325 map in order onto items 1202 to 1208.
      return kept_item(s, 2, 1202 + (code - 2319), r);
    case 2326: return kept_item(s, 2, 1215, r);
    case 2327: return kept_item(s, 2, 1216, r);
    case 2328: return kept_item(s, 2, 1191, r);
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
}

}  // namespace

// Uses the steady clock, which never runs backwards, in millisecond steps. Its origin is
// arbitrary, so only differences between two calls are meaningful.
double sp_clock_seconds() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<double>(ms) / 1000.0;
}

int sp_get_info(StocData *s, int code, int k, void *result) {
  if (!s) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (code < 1249 || code > 2329) return KXERR_INFORMATION_NOT_AVAILABLE;
  // Sizing runs at most until SP_F_TREE_INIT is set, and after the argument checks, so an invalid
  // query does not start that work. It fills the counts that answer() reads.
  if (needs_tree(code) && !(s->flags & SP_F_TREE_INIT)) {
    const int rc = spc_size_event_tree(s);
    if (rc) return rc;
  }
  return answer(s, code, k, result);
}

KXAPI int KXgetStocInfo(KXmodel pModel, int nQuery, int nIndex, void *pvResult) {
  return run_guarded([&] {
    if (!pModel || !pvResult) return KXERR_ILLEGAL_NULL_POINTER;
    // A model that never had stochastic data gets an empty record, so items such as the stage
    // count answer 0 rather than fail on a null record.
    if (!pModel->pStocData) {
      const int rc = sp_stoc_create(pModel);
      if (rc) return rc;
    }
    StocData *s = pModel->pStocData;
    // Once a sampled copy exists, its tree and results describe the program, so it answers in
    // place of the record it belongs to.
    return sp_get_info(s->sampled ? s->sampled : s, nQuery, nIndex, pvResult);
  });
}
