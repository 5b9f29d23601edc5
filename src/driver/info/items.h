// Room: information and callbacks: information items, callback setters and live
// figures, model statistics and solution reports.
//
// Information items (KXgetInfo): identifiers without a public name, the value
// conversions the items share, and the item groups the query is assembled from.
// Each group routine answers the items of its group: it returns 1 and stores the
// item's code in *rc when the identifier is one of its items, else it returns 0 and
// leaves *rc alone.
#pragma once

#include <climits>
#include <cmath>

#include "driver/info/size.h"
#include "kavor.h"
#include "runtime/timestamp.h"

// The model's parent model (a model handle is written).
#define KX_IINFO_PARENT_MODEL -99999

// Items without a public name.
#define KX_IINFO_LEN_INSTRUCT 1247
#define KX_IINFO_NUM_NUMBERS 1248
#define KX_IINFO_CONCURRENT_OPTIMIZER 1274
#define KX_IINFO_MIP_STAGE 1355
#define KX_IINFO_MIP_FP_ITER 1356
#define KX_DINFO_MIP_FP_DIST 1357
#define KX_DINFO_MIP_RELGAP 1358
#define KX_DINFO_MIP_TIME_ROOT 1359
#define KX_DINFO_MIP_TIME_PRE 1360
#define KX_IINFO_MIP_ROOT_INFO 1361
#define KX_DINFO_MIP_SIM_ITER 1362
#define KX_DINFO_MIP_BAR_ITER 1363
#define KX_DINFO_MIP_NLP_ITER 1364
#define KX_DINFO_BAR_ITER 1365
#define KX_DINFO_SIM_ITER 1366
#define KX_DINFO_NLP_ITER 1367
#define KX_IINFO_MIP_RELAX_SWITCH 1368
#define KX_DINFO_MIP_TIME_HEU 1369
#define KX_DINFO_GOP_PFEAS 1667
#define KX_DINFO_GOP_INTPFEAS 1668
#define KX_DINFO_CUR_ITER 1712
#define KX_IINFO_IIS_NLP_ITER 1852
#define KX_DINFO_IIS_BAR_ITER 1853
#define KX_DINFO_IIS_SIM_ITER 1854
#define KX_DINFO_IIS_NLP_ITER 1855
#define KX_IINFO_IUS_NLP_ITER 1863
#define KX_DINFO_IUS_BAR_ITER 1864
#define KX_DINFO_IUS_SIM_ITER 1865
#define KX_DINFO_IUS_NLP_ITER 1866
#define KX_SINFO_MODEL_FILENAME 2000
#define KX_SINFO_MODEL_SOURCE 2001
#define KX_IINFO_MODEL_TYPE 2002
#define KX_IINFO_MODEL_TYPE_GOP 2006
#define KX_IINFO_SPX_ITER 21001
#define KX_DINFO_SPX_ITER 21002
#define KX_DINFO_SPX_POBJ 21003
#define KX_DINFO_SPX_DOBJ 21004
#define KX_DINFO_SPX_PINFEAS 21005
#define KX_DINFO_SPX_DINFEAS 21006
#define KX_IINFO_REFACTOR_OK 21500
#define KX_IINFO_REFACTOR_STABLE 21501
#define KX_IINFO_REFACTOR_TOTAL 21502
#define KX_IINFO_MIP_REFACTOR_OK 21510
#define KX_IINFO_MIP_REFACTOR_STABLE 21511
#define KX_IINFO_MIP_REFACTOR_TOTAL 21512
#define KX_IINFO_GOP_REFACTOR_OK 21520
#define KX_IINFO_GOP_REFACTOR_STABLE 21521
#define KX_IINFO_GOP_REFACTOR_TOTAL 21522
#define KX_IINFO_MSW_SIM_ITER 22001
#define KX_IINFO_MSW_BAR_ITER 22002
#define KX_IINFO_MSW_NLP_ITER 22003
#define KX_IINFO_NLP_LAST_STATUS 22005
#define KX_DINFO_MSW_SIM_ITER 22006
#define KX_DINFO_MSW_BAR_ITER 22007
#define KX_DINFO_MSW_NLP_ITER 22008

// Longest text a string item writes, without its terminating zero.
constexpr int kInfoStringMax = 255;

// Value written for a huge default.
constexpr double kInfoHuge = 1e30;

// A count kept as a double, truncated toward zero.  Values outside the int range (and
// NaN) give INT_MIN, the result of the processor's own conversion.
inline int info_trunc(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT_MIN;
  return static_cast<int>(d);
}

// Truncation that saturates: 2147483647 or more gives INT_MAX.
inline int info_saturate(double d) {
  if (d >= 2147483647.0) return INT_MAX;
  return info_trunc(d);
}

// The global optimiser's counts: a conversion result below 0 gives INT_MAX.
inline int info_gop_count(double d) {
  const int v = info_trunc(d);
  return v < 0 ? INT_MAX : v;
}

// Stamps read as durations.
inline double info_centi_seconds(TimeStamp t) { return tim_centiseconds(t) / 100.0; }
inline double info_seconds_ms(TimeStamp t) { return t.seconds + t.milliseconds / 1000.0; }

inline void info_put_int(void *result, int v) { *static_cast<int *>(result) = v; }
inline void info_put_double(void *result, double v) { *static_cast<double *>(result) = v; }

// 1 for the statuses of a solution: optimal, basic optimal, feasible, local optimum.
inline bool info_is_solution_status(int s) {
  return s == KX_STATUS_OPTIMAL || s == KX_STATUS_BASIC_OPTIMAL || s == KX_STATUS_FEASIBLE ||
         s == KX_STATUS_LOCAL_OPTIMAL;
}

// Defaults of the objective items: nObjSense * 1e30 and its opposite.
double info_primal_bound(KXmodel model);
double info_dual_bound(KXmodel model);

// Item groups; see the file comment.
int opt_info_lp(KXmodel model, int item, void *result, int *rc);
int opt_info_mip(KXmodel model, int item, void *result, int *rc);
int opt_info_gop(KXmodel model, int item, void *result, int *rc);
int opt_info_iis(KXmodel model, int item, void *result, int *rc);

// The stochastic information query: (model, item, index, result) → 0, 2009 when the
// item is not available, or another code.
int opt_stoc_info(KXmodel model, int item, int index, void *result);

// 1 when a MIP solution is available in the record (saved or current).
struct MipSolution;
bool info_mip_solution_available(const MipSolution *s);
