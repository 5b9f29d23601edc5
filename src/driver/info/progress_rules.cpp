// Rules that answer the current-progress items from the ordinary information items.
#include "driver/info/progress_rules.h"

#include "driver/info/items.h"
#include "kavor.h"

namespace info_progress {
namespace {

// Maps each current-progress item to a Rule that names the ordinary information items answering
// it. A rule is plain data: a kind, up to three item numbers, how many of them are used, and a
// constant. The small helpers build these rules, and live_rule and stored_rule choose among them
// by item and Mapping. Nothing is evaluated here: both functions return only the recipe, keep no
// state and read no model.
Rule item_rule(int x) { return {kItem, {x, 0, 0}, 1, 0.0}; }
// A third argument of 0 means there is none: sum_rule(a, b) carries the count 2, sum_rule(a, b, c)
// the count 3. An item numbered 0 could therefore not be passed as the third operand.
Rule sum_rule(int a, int b, int c = 0) { return {kSum, {a, b, c}, c ? 3 : 2, 0.0}; }
// Keeps the kind kSum despite its single operand, so the result is a different rule from
// item_rule(a).
Rule sum1_rule(int a) { return {kSum, {a, 0, 0}, 1, 0.0}; }
Rule seq_rule(int a, int b, int c) { return {kSeqSum, {a, b, c}, 3, 0.0}; }
// The operand count is 0 and the value sits in the last field, so the rule names no item.
Rule const_rule(double v) { return {kConst, {0, 0, 0}, 0, v}; }
Rule na_rule() { return {kNotAvail, {0, 0, 0}, 0, 0.0}; }
Rule param_rule() { return {kParamMinus, {KX_IINFO_MSW_PASS, 0, 0}, 1, 0.0}; }
Rule one_then_rule(int x) { return {kOneThen, {x, 0, 0}, 1, 0.0}; }
Rule pass_rule() { return {kPass, {0, 0, 0}, 0, 0.0}; }

}  // namespace

// Int and double items share this one range, so the numbering of the constants decides. An item
// inside it without a case gets na_rule from live_rule but pass_rule from stored_rule.
bool is_progress_item(int item) { return item >= KX_DINFO_SUB_OBJ && item <= KX_DINFO_CUR_ITER; }

Rule live_rule(Mapping map, int item, int loc) {
  // The location matters only where obj is used: for the sub-objective, and for the current
  // objective of mappings without their own case, such as kMapIus. Any location other than
  // KX_LOC_DUAL selects the primal objective.
  const int obj = loc == KX_LOC_DUAL ? KX_DINFO_DOBJ : KX_DINFO_POBJ;
  switch (item) {
    case KX_DINFO_SUB_OBJ: return item_rule(obj);
    case KX_DINFO_SUB_PINF: return item_rule(KX_DINFO_PINFEAS);
    case KX_DINFO_CUR_OBJ:
      switch (map) {
        case kMapMultistart: return item_rule(KX_DINFO_MSW_POBJ);
        case kMapMip: return item_rule(KX_DINFO_MIP_OBJ);
        case kMapGop: return item_rule(KX_DINFO_GOP_OBJ);
        case kMapIis: return sum_rule(KX_IINFO_NUM_IIS_ROWS, KX_IINFO_NUM_IIS_BNDS);
        default: return item_rule(obj);
      }
    // Both variants take the same rule, so under kMapMip the int item also draws on the operands
    // in kMipDbl.
    case KX_IINFO_CUR_ITER:
    case KX_DINFO_CUR_ITER:
      switch (map) {
        case kMapMultistart: return sum_rule(kMsw[0], kMsw[1], kMsw[2]);
        case kMapMip: return sum_rule(kMipDbl[0], kMipDbl[1], kMipDbl[2]);
        case kMapGop: return sum_rule(kGop[0], kGop[1], kGop[2]);
        case kMapIus: return sum_rule(KX_IINFO_IUS_SIM_ITER, KX_IINFO_IUS_BAR_ITER);
        case kMapIis: return sum_rule(KX_IINFO_IIS_SIM_ITER, KX_IINFO_IIS_BAR_ITER);
        default: return sum_rule(kOwnLp[0], kOwnLp[1], kOwnLp[2]);
      }
    case KX_DINFO_CUR_BEST_BOUND:
      switch (map) {
        case kMapMip: return item_rule(KX_DINFO_MIP_BESTBOUND);
        case kMapGop: return item_rule(KX_DINFO_GOP_BESTBOUND);
        case kMapIus: return sum1_rule(KX_IINFO_NUM_IUS_COLS);
        // Adds the active nodes to the sum that serves as current objective under this mapping: 5
        // rows, 3 bounds and 2 nodes make 10 here against 8 there.
        case kMapIis:
          return sum_rule(KX_IINFO_NUM_IIS_ROWS, KX_IINFO_NUM_IIS_BNDS, KX_IINFO_IIS_ACT_NODE);
        default: return na_rule();
      }
    case KX_IINFO_CUR_STATUS:
      switch (map) {
        case kMapMultistart: return item_rule(KX_IINFO_NLP_LAST_STATUS);
        case kMapMip: return item_rule(KX_IINFO_MIP_STATUS);
        case kMapGop: return item_rule(KX_IINFO_GOP_STATUS);
        // This mapping and the next answer with fixed numbers, which stored_rule repeats; a change
        // has to be made in both functions.
        case kMapIus: return const_rule(4);
        case kMapIis: return const_rule(3);
        default: return item_rule(KX_IINFO_MODEL_STATUS);
      }
    case KX_IINFO_CUR_LP_COUNT:
      switch (map) {
        case kMapMip: return item_rule(KX_IINFO_MIP_LPCOUNT);
        case kMapGop: return item_rule(KX_IINFO_GOP_LPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_LPCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_LPCOUNT);
        default: return na_rule();
      }
    case KX_IINFO_CUR_BRANCH_COUNT:
      switch (map) {
        case kMapMip: return item_rule(KX_IINFO_MIP_BRANCHCOUNT);
        case kMapGop: return item_rule(KX_IINFO_GOP_BBITER);
        // The order of the operands is LP, NLP, MIP count. For the same item stored_rule names the
        // LP count alone.
        case kMapIus:
          return seq_rule(KX_IINFO_IUS_LPCOUNT, KX_IINFO_IUS_NLPCOUNT, KX_IINFO_IUS_MIPCOUNT);
        case kMapIis:
          return seq_rule(KX_IINFO_IIS_LPCOUNT, KX_IINFO_IIS_NLPCOUNT, KX_IINFO_IIS_MIPCOUNT);
        default: return item_rule(KX_IINFO_MSW_PASS);
      }
    case KX_IINFO_CUR_ACTIVE_COUNT:
      switch (map) {
        case kMapMultistart: return param_rule();
        case kMapMip: return item_rule(KX_IINFO_MIP_ACTIVENODES);
        case kMapGop: return item_rule(KX_IINFO_GOP_ACTIVEBOXES);
        case kMapIus: return item_rule(KX_IINFO_IUS_ACT_NODE);
        case kMapIis: return item_rule(KX_IINFO_IIS_ACT_NODE);
        // Other mappings get the constant 0, not na_rule as for the LP, MIP and cut counts.
        default: return const_rule(0);
      }
    case KX_IINFO_CUR_NLP_COUNT:
      switch (map) {
        // Repeats the item behind the LP count, so under kMapMip both queries lead to the same
        // number.
        case kMapMip: return item_rule(KX_IINFO_MIP_LPCOUNT);
        case kMapGop: return item_rule(KX_IINFO_GOP_NLPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_NLPCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_NLPCOUNT);
        default: return item_rule(KX_IINFO_MSW_PASS);
      }
    case KX_IINFO_CUR_MIP_COUNT:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_MIPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_MIPCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_MIPCOUNT);
        default: return na_rule();
      }
    case KX_IINFO_CUR_CUT_COUNT:
      return map == kMapMip ? item_rule(KX_IINFO_MIP_NUM_TOTAL_CUTS) : na_rule();
    default: return na_rule();
  }
}

// Counterpart of live_rule without a location. Its multistart cases are listed under kMapLpMsw,
// where live_rule has kMapMultistart; each function sends the other's multistart mapping to its
// defaults, so the two mappings are not interchangeable.
Rule stored_rule(Mapping map, int item) {
  switch (item) {
    case KX_DINFO_SUB_OBJ:
    // Both objective items share one answer, so the sub-objective follows the mapping here,
    // whereas live_rule takes it from obj for every mapping.
    case KX_DINFO_CUR_OBJ:
      switch (map) {
        case kMapGop: return item_rule(KX_DINFO_GOP_OBJ);
        case kMapMip: return item_rule(KX_DINFO_MIP_OBJ);
        case kMapLpMsw: return item_rule(KX_DINFO_MSW_POBJ);
        case kMapIis: return sum_rule(KX_IINFO_NUM_IIS_ROWS, KX_IINFO_NUM_IIS_BNDS);
        case kMapIus: return sum1_rule(KX_IINFO_NUM_IUS_COLS);
        default: return item_rule(KX_DINFO_POBJ);
      }
    // The mapping picks the infeasibility item wrapped in kOneThen, or a constant for kMapIis and
    // kMapIus; live_rule names KX_DINFO_PINFEAS for every mapping.
    case KX_DINFO_SUB_PINF:
      switch (map) {
        case kMapGop: return one_then_rule(KX_DINFO_GOP_PFEAS);
        case kMapMip: return one_then_rule(KX_DINFO_MIP_PFEAS);
        case kMapIis: return const_rule(1.0);
        case kMapIus: return const_rule(0.0);
        default: return one_then_rule(KX_DINFO_PINFEAS);
      }
    case KX_IINFO_CUR_ITER:
    case KX_DINFO_CUR_ITER:
      switch (map) {
        case kMapGop: return sum_rule(kGop[0], kGop[1], kGop[2]);
        case kMapMip: return sum_rule(kMipDbl[0], kMipDbl[1], kMipDbl[2]);
        case kMapIis: return sum_rule(KX_IINFO_IIS_SIM_ITER, KX_IINFO_IIS_BAR_ITER);
        case kMapIus: return sum_rule(KX_IINFO_IUS_SIM_ITER, KX_IINFO_IUS_BAR_ITER);
        // kMapLpMsw ends here too, so its iterations come from kOwnLp and not from kMsw, which
        // live_rule uses for multistart.
        default: return sum_rule(kOwnLp[0], kOwnLp[1], kOwnLp[2]);
      }
    case KX_DINFO_CUR_BEST_BOUND:
      switch (map) {
        case kMapGop: return item_rule(KX_DINFO_GOP_BESTBOUND);
        case kMapMip: return item_rule(KX_DINFO_MIP_BESTBOUND);
        case kMapIis:
          return sum_rule(KX_IINFO_NUM_IIS_ROWS, KX_IINFO_NUM_IIS_BNDS, KX_IINFO_IIS_ACT_NODE);
        case kMapIus: return sum1_rule(KX_IINFO_NUM_IUS_COLS);
        default: return na_rule();
      }
    case KX_IINFO_CUR_STATUS:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_STATUS);
        case kMapMip: return item_rule(KX_IINFO_MIP_STATUS);
        case kMapLpMsw: return item_rule(KX_IINFO_NLP_LAST_STATUS);
        case kMapIis: return const_rule(3);
        case kMapIus: return const_rule(4);
        default: return item_rule(KX_IINFO_MODEL_STATUS);
      }
    case KX_IINFO_CUR_LP_COUNT:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_LPCOUNT);
        case kMapMip: return item_rule(KX_IINFO_MIP_LPCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_LPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_LPCOUNT);
        default: return na_rule();
      }
    case KX_IINFO_CUR_BRANCH_COUNT:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_BBITER);
        case kMapMip: return item_rule(KX_IINFO_MIP_BRANCHCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_LPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_LPCOUNT);
        default: return item_rule(KX_IINFO_MSW_PASS);
      }
    case KX_IINFO_CUR_ACTIVE_COUNT:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_ACTIVEBOXES);
        case kMapMip: return item_rule(KX_IINFO_MIP_ACTIVENODES);
        case kMapLpMsw: return param_rule();
        case kMapIis: return item_rule(KX_IINFO_IIS_ACT_NODE);
        case kMapIus: return item_rule(KX_IINFO_IUS_ACT_NODE);
        default: return const_rule(0);
      }
    case KX_IINFO_CUR_NLP_COUNT:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_NLPCOUNT);
        case kMapMip: return item_rule(KX_IINFO_MIP_LPCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_NLPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_NLPCOUNT);
        default: return item_rule(KX_IINFO_MSW_PASS);
      }
    case KX_IINFO_CUR_MIP_COUNT:
      switch (map) {
        case kMapGop: return item_rule(KX_IINFO_GOP_MIPCOUNT);
        case kMapIis: return item_rule(KX_IINFO_IIS_MIPCOUNT);
        case kMapIus: return item_rule(KX_IINFO_IUS_MIPCOUNT);
        // kMapMip falls into this default and gets kPass, while live_rule answers the same case
        // with na_rule.
        default: return pass_rule();
      }
    // Three outcomes: the total cuts for kMapMip, kPass for kMapGop, and kNotAvail for the rest.
    // live_rule has only the first and the last.
    case KX_IINFO_CUR_CUT_COUNT:
      switch (map) {
        case kMapGop: return pass_rule();
        case kMapMip: return item_rule(KX_IINFO_MIP_NUM_TOTAL_CUTS);
        default: return na_rule();
      }
    default: return pass_rule();
  }
}

}  // namespace info_progress
