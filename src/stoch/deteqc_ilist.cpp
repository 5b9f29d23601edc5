// The chance-constrained equivalent of an instruction-list core, assembled in one
// record and loaded at the end of the build.  Scenario 0 writes the part all scenarios
// share (objective, core columns, the rows outside chance constraints); every scenario
// writes the rows of each chance constraint whose parameters take new values, each row
// f(x) relaxed by a big-M term on the realization's indicator z (f + M z for a 'G'
// row, f - M z otherwise; an equality becomes f - M z <= 0 and -f - M z <= 0).  After
// the last scenario every chance constraint gets its probability row.
#include <cstdio>
#include <string>
#include <vector>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/avl.h"
#include "stoch/deteq.h"
#include "stoch/deteq_ilist.h"
#include "stoch/element_locate.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"

namespace {

// Room in the record for `more` further rows, columns or code words (the record is
// sized for the usual case; long equality rows can need more).
int ensure_rows(DeteqIlist *d, int more) {
  // Growth adds half the old capacity to spread the cost of copying: capacity 100 and need 101
  // give 101 + 50 + 8 = 159. The arrays hold one entry more than the capacity says, and the
  // capacity is raised only after all three have grown.
  const int need = d->nCons + more;
  if (need <= d->conCapacity) return 0;
  const int cap = need + d->conCapacity / 2 + 8;
  if (sp_grow(&d->conType, d->conCapacity + 1, cap + 1) || sp_grow(&d->conBegin, d->conCapacity + 1, cap + 1) ||
      sp_grow(&d->conLength, d->conCapacity + 1, cap + 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  d->conCapacity = cap;
  return 0;
}

int ensure_vars(DeteqIlist *d, int more) {
  const int need = d->nVars + more;
  if (need <= d->varCapacity) return 0;
  const int cap = need + d->varCapacity / 2 + 8;
  if (sp_grow(&d->varType, d->varCapacity + 1, cap + 1) || sp_grow(&d->lower, d->varCapacity + 1, cap + 1) ||
      sp_grow(&d->upper, d->varCapacity + 1, cap + 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  d->varCapacity = cap;
  return 0;
}

// Room is counted from the write position rowCodeStart, not from codeLength, which is updated only
// when a scenario is complete. The sum is formed in 64 bits because code positions are ints.
int ensure_code(DeteqIlist *d, int more) {
  const long long need = static_cast<long long>(d->rowCodeStart) + more;
  if (need <= d->codeCapacity) return 0;
  const long long cap = need + d->codeCapacity / 2 + 16;
  if (cap > 0x7fffffff) return KXERR_NOT_ENOUGH_MEMORY;
  if (sp_grow(&d->code, d->codeCapacity + 1, cap + 1)) return KXERR_NOT_ENOUGH_MEMORY;
  d->codeCapacity = static_cast<int>(cap);
  return 0;
}

// Unlike the other three, this takes the total count wanted, not the number of further entries.
int ensure_numbers(DeteqIlist *d, int count) {
  if (count <= d->numberCapacity) return 0;
  if (sp_grow(&d->numbers, d->numberCapacity + 1, count + 1)) return KXERR_NOT_ENOUGH_MEMORY;
  d->numberCapacity = count;
  return 0;
}

// rowCodeStart is the next free word of the code and moves with each word; where a row begins is
// kept in conBegin.
void put(DeteqIlist *d, int word) { d->code[d->rowCodeStart++] = word; }

// Scenario 12 gives _SC000012.
std::string scen_suffix(int j) {
  char b[32];
  std::snprintf(b, sizeof b, "_SC%06d", j);
  return b;
}

// Translates a row of the working core into the numbering used by row_cc; the two differ only when
// the core was reordered.
int host_row(const StocData *s, int i) {
  const StocStruct &st = s->stoc;
  return (st.sflags & SP_SF_ORDERED) && st.row_order ? st.row_order[i] : i;
}

// The model's own list is preferred, then the one of the stochastic core. With neither, the type
// lookups below fall back to 'G' rows and 'C' columns.
const InstructionList *core_list(const StocData *s) {
  const KXmodel m = s->model && s->model->pInstructList ? s->model : s->stoc.core;
  return m ? m->pInstructList : nullptr;
}

char core_row_type(const StocData *s, int i) {
  const InstructionList *il = core_list(s);
  return il && il->pRows && il->pRows->pachType ? il->pRows->pachType[i] : 'G';
}

char core_var_type(const StocData *s, int j) {
  const InstructionList *il = core_list(s);
  return il && il->pVars && il->pVars->pachType ? il->pVars->pachType[j] : 'C';
}

// Copies row program i of the working code at the write position.
int copy_program(StocData *s, DeteqIlist *d, int i) {
  const StocStruct *st = &s->stoc;
  const int len = st->iprog_b[i];
  const int rc = ensure_code(d, len + 8);
  if (rc) return rc;
  // The working code carries the values of the scenario set last, so the copy is right only after
  // spc_set_scenario has been called for it.
  for (int p = 0; p < len; ++p) put(d, st->icode[st->iprog_beg[i] + p]);
  return 0;
}

// The part every scenario shares, written with scenario 0.
int shared_part(StocData *s, DeteqIlist *d, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  const int K = s->chance.count, n = st->ncols, m = st->nrows;
  // The record has room in use for one objective, so a core with several objective programs is
  // refused.
  if (st->nprogs > 1) return KXERR_INTERNAL_ERROR;
  d->objSense[0] = st->objsense;
  const int P = st->npool + st->nxpool;
  int rc = ensure_numbers(d, P);
  if (rc) return rc;
  // probability_rows copies the pool again at the end, when the realization weights have been
  // added to it.
  for (int q = 0; q < P; ++q) d->numbers[q] = st->pool[q];
  d->nNumbers = P;
  d->rowCodeStart = 0;
  d->objBegin[0] = 0;
  if (s->chance.ntype1 == 0) {
    const int len = st->nprogs > 0 ? st->iprog_len[0] : 0;
    rc = ensure_code(d, len + 1);
    if (rc) return rc;
    for (int p = 0; p < len; ++p) put(d, st->icode[st->iprog_a[0] + p]);
    d->objLength[0] = len;
  } else {
    int z = -1;
    rc = spc_pool_index(st, 0.0, &z);
    if (!rc) rc = ensure_code(d, 2 + 3 * K);
    if (rc) return rc;
    // The objective starts as a sum of zeros with one replaceable term per constraint. For K = 2
    // the words are push 0, push 0, plus, push 0, plus: 8 words, as 2 + 3K says. ccWork1 and
    // ccWork2 remember where each term's push and its operand lie, so that a level column can take
    // the place of the zero without changing the length.
    put(d, EP_PUSH_NUM);
    put(d, z);
    for (int k = 0; k < K; ++k) {
      d->ccWork1[k] = d->rowCodeStart;
      put(d, EP_PUSH_NUM);
      d->ccWork2[k] = d->rowCodeStart;
      put(d, z);
      put(d, EP_PLUS);
    }
    d->objLength[0] = 2 + 3 * K;
  }
  d->objCodeEnd = d->rowCodeStart;
  rc = ensure_vars(d, n);
  if (rc) return rc;
  for (int c = 0; c < n; ++c) {
    d->varType[c] = core_var_type(s, c);
    // core_vals2 supplies the lower bounds and core_vals the upper ones; without them a column
    // ranges from 0 to 1e30.
    d->lower[c] = st->core_vals2 ? st->core_vals2[c] : 0.0;
    d->upper[c] = st->core_vals ? st->core_vals[c] : 1e30;
    if (names && names->active()) names->cols[static_cast<size_t>(c)] = spc_col_name(st->core, c);
  }
  d->nVars = n;
  d->nCons = 0;
  for (int i = 0; i < m; ++i) {
    const int host = host_row(s, i);
    // The mark -99 means that the row belongs to no chance constraint. The others are left to
    // realization_rows, which writes them once per realization.
    if (s->chance.row_cc && s->chance.row_cc[host] != -99) continue;
    rc = ensure_rows(d, 1);
    if (rc) return rc;
    d->conType[d->nCons] = core_row_type(s, i);
    d->conBegin[d->nCons] = d->rowCodeStart;
    d->conLength[d->nCons] = st->iprog_b[i];
    rc = copy_program(s, d, i);
    if (rc) return rc;
    if (names && names->active()) names->rows[static_cast<size_t>(d->nCons)] = spc_row_name(st->core, i);
    ++d->nCons;
  }
  d->codeLength = d->rowCodeStart;
  return 0;
}

// Adds six words in postfix order to a program that has left f(x) on the stack: z times M, then
// last joins the product to f(x). For a 'G' row with M = 1000, z = 1 asks only for f(x) >= -1000,
// while z = 0 keeps f(x) >= 0.
void big_m_term(DeteqIlist *d, int z, int last) {
  put(d, EP_PUSH_VAR);
  put(d, z);
  put(d, EP_PUSH_NUM);
  put(d, d->bigMIndex);
  put(d, EP_MULTIPLY);
  put(d, last);
}

// The rows of chance constraint k for a new realization met first in scenario j.
int realization_rows(StocData *s, DeteqIlist *d, int k, int j, DeteqNames *names) {
  const ChanceConstraint &cc = s->chance.items[k];
  // The indicator's column is added only after the rows, so its number is fixed here; no other
  // column may be appended in between. The caller has stored the same number in the realization.
  const int z = d->nVars;
  for (int p = 0; p < cc.nrows; ++p) {
    const int r = spc_cc_row(s, cc.rows[p]);
    const char type = core_row_type(s, r);
    const int len = s->stoc.iprog_b[r];
    int rc = ensure_rows(d, 2);
    // An equality takes (len + 6) + (len + 7) words, so len = 10 needs 33 of the 36 reserved.
    if (!rc) rc = ensure_code(d, 2 * len + 16);
    if (rc) return rc;
    const std::string name = names && names->active() ? spc_row_name(s->stoc.core, r) + scen_suffix(j) : "";
    d->conType[d->nCons] = type == 'E' ? 'L' : type;
    d->conBegin[d->nCons] = d->rowCodeStart;
    rc = copy_program(s, d, r);
    if (rc) return rc;
    big_m_term(d, z, type == 'G' ? EP_PLUS : EP_MINUS);
    d->conLength[d->nCons] = len + 6;
    if (!name.empty()) names->rows[static_cast<size_t>(d->nCons)] = name;
    ++d->nCons;
    if (type != 'E') continue;
    d->conType[d->nCons] = 'L';
    d->conBegin[d->nCons] = d->rowCodeStart;
    rc = copy_program(s, d, r);
    if (rc) return rc;
    // The second half of an equality negates f(x) before the big-M term, which is the seventh
    // extra word. With z = 0 the two halves together force f(x) = 0.
    put(d, EP_NEGATE);
    big_m_term(d, z, EP_MINUS);
    d->conLength[d->nCons] = len + 7;
    if (!name.empty()) names->rows[static_cast<size_t>(d->nCons)] = name + "_E";
    ++d->nCons;
  }
  int rc = ensure_vars(d, 1);
  if (rc) return rc;
  d->varType[z] = 'B';
  d->lower[z] = 0.0;
  d->upper[z] = 1.0;
  if (names && names->active()) {
    char b[64];
    std::snprintf(b, sizeof b, "ZZ%d%s", k, scen_suffix(j).c_str());
    names->cols[static_cast<size_t>(z)] = b;
  }
  ++d->nVars;
  return 0;
}

// Adds scenario j with probability pj. For each chance constraint it either joins a known
// realization or opens a new one with its own rows and indicator.
int append_scenario(StocData *s, DeteqIlist *d, int j, double pj, DeteqNames *names, std::vector<int> *marks) {
  int rc = 0;
  if (j == 0) {
    rc = shared_part(s, d, names);
    if (rc) return rc;
  }
  for (int k = 0; k < s->chance.count; ++k) {
    ChanceConstraint &cc = s->chance.items[k];
    std::vector<double> key;
    rc = spc_collect_cc_key(s, k, marks, &key);
    if (rc) return rc;
    OutcomeKey probe{key.data(), static_cast<int>(key.size()), static_cast<int>(key.size()), 0, 0.0};
    AvlNode *node = avl_find(cc.outcomes, &probe);
    if (node) {
      OutcomeKey *item = static_cast<OutcomeKey *>(node->item);
      // A repeated realization only gains weight and reuses the indicator. If scenarios of
      // probability 0.2, 0.3 and 0.5 meet keys A, B and A, there are two indicators, with weights
      // 0.7 and 0.3.
      item->weight += pj;
      cc.scen_col[j] = item->node;
      continue;
    }
    // This must be read before realization_rows runs, which takes the same nVars for its indicator
    // and then raises it.
    probe.node = d->nVars;
    probe.weight = pj;
    if (!avl_insert(cc.outcomes, &probe, 0)) return KXERR_NOT_ENOUGH_MEMORY;
    cc.scen_col[j] = probe.node;
    rc = realization_rows(s, d, k, j, names);
    if (rc) return rc;
  }
  d->codeLength = d->rowCodeStart;
  return 0;
}

int pool_index(const StocStruct *st, double v, int *index) { return spc_pool_index(st, v, index); }

// The probability row of every chance constraint, after the last scenario.
int probability_rows(StocData *s, DeteqIlist *d, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  int rc = 0;
  for (int k = 0; k < s->chance.count; ++k)
    for (AvlNode *nd = avl_next(avl_header(s->chance.items[k].outcomes)); nd; nd = avl_next(nd)) {
      // Weights are final only after the last scenario. They all enter the pool before it is
      // copied, because the rows below refer to numbers by pool index and the record needs its own
      // copy of each.
      rc = spc_pool_add_value(st, static_cast<const OutcomeKey *>(nd->item)->weight);
      if (rc) return rc;
    }
  const int P = st->npool + st->nxpool;
  rc = ensure_numbers(d, P);
  if (rc) return rc;
  for (int q = 0; q < P; ++q) d->numbers[q] = st->pool[q];
  d->nNumbers = P;
  for (int k = 0; k < s->chance.count; ++k) {
    const ChanceConstraint &cc = s->chance.items[k];
    if (cc.sense != 'G' && cc.sense != 'L') return KXERR_INTERNAL_ERROR;
    const double alpha = cc.prob;
    int z0 = -1, rest = -1;
    rc = ensure_rows(d, 1);
    if (!rc) rc = ensure_vars(d, 1);
    if (!rc) rc = ensure_code(d, 4 * avl_count(cc.outcomes) + 16);
    if (!rc) rc = pool_index(st, 0.0, &z0);
    if (rc) return rc;
    // The row bounds the weight of violated realizations, so its direction is opposite to the
    // constraint's. For 'G' with prob 0.9 that weight may be at most 0.1: a realization of weight
    // 0.05 may be switched off, one of weight 0.95 may not.
    d->conType[d->nCons] = cc.sense == 'G' ? 'L' : 'G';
    d->conBegin[d->nCons] = d->rowCodeStart;
    put(d, EP_PUSH_NUM);
    put(d, z0);
    for (AvlNode *nd = avl_next(avl_header(cc.outcomes)); nd; nd = avl_next(nd)) {
      const OutcomeKey *r = static_cast<const OutcomeKey *>(nd->item);
      int pi = -1;
      rc = pool_index(st, r->weight, &pi);
      if (rc) return rc;
      put(d, EP_PUSH_VAR);
      put(d, r->node);
      put(d, EP_PUSH_NUM);
      put(d, pi);
      put(d, EP_MULTIPLY);
      put(d, EP_PLUS);
    }
    rc = pool_index(st, 1.0 - alpha, &rest);
    if (rc) return rc;
    // With a fixed level the row reads sum - (1 - alpha). Otherwise the level is a column w and
    // the row reads sum + w - 1, so for 'G' a violated weight of 0.05 lets w rise to 0.95.
    if (cc.type == 0) {
      put(d, EP_PUSH_NUM);
      put(d, rest);
    } else {
      const int w = d->nVars;
      int one = -1;
      rc = pool_index(st, 1.0, &one);
      if (rc) return rc;
      put(d, EP_PUSH_VAR);
      put(d, w);
      // The zero term that shared_part left for this constraint becomes the level column, which
      // puts w into the objective; terms of constraints with a fixed level stay zero.
      d->code[d->ccWork1[k]] = EP_PUSH_VAR;
      d->code[d->ccWork2[k]] = w;
      d->varType[w] = 'C';
      // alpha limits the level from the side the sense asks for: with alpha 0.9, w lies in 0.9 to
      // 1 for 'G' and in 0 to 0.9 for 'L'.
      d->lower[w] = cc.sense == 'L' ? 0.0 : alpha;
      d->upper[w] = cc.sense == 'L' ? alpha : 1.0;
      if (names && names->active()) {
        char b[32];
        std::snprintf(b, sizeof b, "PLEVEL_%d", k);
        names->cols[static_cast<size_t>(w)] = b;
      }
      ++d->nVars;
      put(d, EP_PLUS);
      put(d, EP_PUSH_NUM);
      put(d, one);
    }
    put(d, EP_MINUS);
    // The length is measured because it depends on the number of realizations and on the kind of
    // level.
    d->conLength[d->nCons] = d->rowCodeStart - d->conBegin[d->nCons];
    if (names && names->active()) {
      char b[32];
      std::snprintf(b, sizeof b, "P_CC%d", k);
      names->rows[static_cast<size_t>(d->nCons)] = b;
    }
    ++d->nCons;
  }
  d->codeLength = d->rowCodeStart;
  return 0;
}

}  // namespace

// Handles one scenario per call and must be called with the same record for j = 0 to S - 1 in
// turn. The model made on the first call stays unloaded meanwhile; the rows collect in d.
int spc_build_deteqc_ilist(StocData *s, int j, DeteqIlist *d, DeteqNames *names, std::vector<int> *marks) {
  if (!s || !d || !marks) return KXERR_ILLEGAL_NULL_POINTER;
  StocStruct *st = &s->stoc;
  if (!st->icode) return KXERR_INTERNAL_ERROR;
  double pj = 1.0;
  int rc = spc_set_scenario(st, &s->tree, j, &pj);
  int S = 0;
  if (!rc) rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  if (!s->tree.deteqc_model) {
    KXenv env = nullptr;
    rc = KXgetModelEnv(s->model, &env);
    KXmodel e = rc ? nullptr : KXcreateModel(env, &rc);
    if (!e) return rc ? rc : KXERR_INTERNAL_ERROR;
    // The model goes into its slot at once, so that the clean-up in spc_build_deteqc finds and
    // deletes it if a later step fails.
    s->tree.deteqc_model = e;
    spc_adopt_submodel(s, e);
    rc = KXsetModelIntParameter(e, KX_IPARAM_NLP_LINEARZ, 1);
    if (!rc) rc = KXsetModelIntParameter(e, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
    if (rc) return rc;
  }
  // A stored scenario probability takes precedence over the one spc_set_scenario returned.
  if (s->tree.scen_prob && j >= 0 && j < S) pj = s->tree.scen_prob[j];
  rc = append_scenario(s, d, j, pj, names, marks);
  if (rc) return rc;
  int nnz = 0;
  (void)KXgetInfo(s->model, KX_IINFO_NUM_NONZ, &nnz);
  sp_log(s, 20, "\ndeteqc has %d cons, %d vars, %d (+%d) nonzs after scenario %d", d->nCons, d->nVars,
         s->tree.deteqc_model->nNonz, nnz, j);
  if (j == S - 1) {
    rc = probability_rows(s, d, names);
    if (rc) return rc;
  }
  // A nonzero answer from the poll ends the scenario loop, and the unfinished equivalent is then
  // discarded.
  return spc_build_poll(s, s->tree.deteqc_model, KX_LOC_SP_BUILD);
}
