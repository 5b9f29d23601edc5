// The current-progress items (KX_DINFO_SUB_OBJ .. KX_DINFO_CUR_ITER and the cut count) as
// rules over the ordinary information items: which item answers, or which items are
// summed, for each kind of solver that runs.  KXgetQuickbackInfo reads live values
// (`live_rule`), opt_get_cur_progress_info the stored ones (`stored_rule`).
#ifndef KAVOR_DRIVER_INFO_PROGRESS_RULES_H
#define KAVOR_DRIVER_INFO_PROGRESS_RULES_H

#include "driver/info/items.h"
#include "kavor.h"

namespace info_progress {

// The iteration items (simplex, barrier, nonlinear) of each outer solver.
inline constexpr int kOwnLp[3] = {KX_IINFO_SIM_ITER, KX_IINFO_BAR_ITER, KX_IINFO_NLP_ITER};
inline constexpr int kMsw[3] = {KX_IINFO_MSW_SIM_ITER, KX_IINFO_MSW_BAR_ITER, KX_IINFO_MSW_NLP_ITER};
inline constexpr int kMipInt[3] = {KX_IINFO_MIP_SIM_ITER, KX_IINFO_MIP_BAR_ITER, KX_IINFO_MIP_NLP_ITER};
inline constexpr int kMipDbl[3] = {KX_DINFO_MIP_SIM_ITER, KX_DINFO_MIP_BAR_ITER, KX_DINFO_MIP_NLP_ITER};
inline constexpr int kGop[3] = {KX_IINFO_GOP_SIM_ITER, KX_IINFO_GOP_BAR_ITER, KX_IINFO_GOP_NLP_ITER};
inline constexpr int kIis[3] = {KX_IINFO_IIS_SIM_ITER, KX_IINFO_IIS_BAR_ITER, KX_IINFO_IIS_NLP_ITER};

enum RuleKind { kItem, kSum, kSeqSum, kConst, kNotAvail, kParamMinus, kOneThen, kPass };

struct Rule {
  RuleKind kind;
  int items[3];
  int count;
  double constant;
};

enum Mapping { kPlain, kMapMultistart, kMapMip, kMapGop, kMapIus, kMapIis, kMapLpMsw };

bool is_progress_item(int item);
// The live mappings of KXgetQuickbackInfo.
Rule live_rule(Mapping map, int item, int loc);
// The stored mappings of opt_get_cur_progress_info.
Rule stored_rule(Mapping map, int item);

}  // namespace info_progress

#endif  // KAVOR_DRIVER_INFO_PROGRESS_RULES_H
