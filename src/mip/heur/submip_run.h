// Pieces shared by the heuristics that run a nested MIP on the working model: the
// parameter overrides they undo, the cut pool merged into the rows and detached for
// the nested search, the known point and cutoff handed down, and the call itself with
// the context's counters.
#pragma once

#include <vector>

#include "kavor.h"
#include "mip/mip_submip.h"

struct BnbContext;
struct CutPool;

// Parameter overrides of one heuristic call, written back in reverse order.
class HeuParamGuard {
 public:
  explicit HeuParamGuard(KXmodel m) : model_(m) {}
  // Reads the parameter (remembering it once) and answers its value.
  int saveInt(int id);
  double saveDou(int id);
  int setInt(int id, int value);
  int setDou(int id, double value);
  // Writes back one remembered parameter (and forgets it): 0 or the setter's code.
  int restoreOne(int id);
  // Writes back every remembered parameter: 0 or the first failing setter's code.
  int restoreAll();

 private:
  struct Saved {
    int id;
    bool isInt;
    int i;
    double d;
  };
  KXmodel model_;
  std::vector<Saved> saved_;
};

// The cut pool merged into the working model's rows and detached from it, so that a
// nested search sees plain rows and builds its own pool.
struct HeuPoolDetach {
  CutPool *pool = nullptr;
  int merged = 0;
  bool detached = false;
};
// Merges and detaches; the merge's code (the pool stays detached either way).
int heu_pool_detach(KXmodel w, HeuPoolDetach *d);
// Drops any pool the nested search left, re-attaches the saved one and removes its
// merged rows; mergeCurrent sets the pool's merge-current flag first.
void heu_pool_attach(KXmodel w, HeuPoolDetach *d, int mergeCurrent);

// The point the working model holds and the cutoff handed to a nested search.
struct HeuKnown {
  bool hasPoint = false;
  double saved = 0.0;    // objective of the held point
  double best = 0.0;     // value of the cutoff (model sense)
  int cutoffCode = 0;
};
// Takes the working model's feasible point (copied into slot, n doubles, when given)
// and the context's cutoff setting (the better of the two).
void heu_known_point(BnbContext *ctx, HeuKnown *k, double *slot);
// The bound handed down by continuation mode: 0 the best bound, 1 the parent's, 2 or
// more the larger.
double heu_bound_for_child(const BnbContext *ctx);
// Refreshes the gap figures and stores the time to the approximate-optimality switch
// in the working model's MIP record; answers that time.
double heu_refresh_gap(BnbContext *ctx);
// Pump mode of a nested search.
int heu_pump_mode(const BnbContext *ctx);
// The settings every nested search of the tree heuristics shares: the pump mode, no
// iteration or branch limits, the parent's print level capped at 1, the given cutoff,
// the parent's incumbent, open nodes, tag and gap reference, node selection switched
// and at most 10000 nested sub-MIPs.  The caller adds its time limits, presolve level
// and approximate-optimality limits.
SubMipSettings heu_nested_settings(const BnbContext *ctx, int cutoffCode, double cutoffValue);
// Calls the sub-MIP solve with the context's counters; the nested presolve starts from
// the context's conflict graph unless withGraph is false.
int heu_call_submip(BnbContext *ctx, SubMipSettings *set, double *bound, int *incomplete,
                    int *presolved, void *cbData, bool withGraph = true);
// The iteration and branch limits of a nested search bounded by work instead of time
// (limits mode 2): a base figure from the root relaxation's work plus the iterations the
// search has spent, under the context's iteration limit, and at most 2000 further
// branches under the branch limit in force.  parentLimit receives the branch limit the
// figure was capped by, -1 when none.
void heu_submip_work_limits(BnbContext *ctx, SubMipSettings *set, int *parentLimit);
// Puts the held point back into the working model's MIP record (status feasible).
void heu_put_back(BnbContext *ctx, double obj, const double *x);

// The component-wise sub-MIP solve of a neighbourhood (model split into search trees).
struct HeuComponentRun {
  SubMipSettings base;           // the settings of the whole-model solve
  double T = 0.0;                // time budget
  int mode = 0;                  // 0/1 normal (1 retries without the fixings), 2 or more
                                 // only without the fixings, finished components marked
  const int *savedLower = nullptr;  // integer bounds before the caller's fixings
  const int *savedUpper = nullptr;  // (may be null)
  const double *refPoint = nullptr;  // point fixing the other components (may be null)
  double *point = nullptr;       // n doubles: receives a stored point that becomes the cutoff
  int *progress = nullptr;
  int *improved = nullptr;
  double bound = 0.0;            // bound handed down and back
  int cutoffCode = 0;            // cutoff in force (updated as points are stored)
  double cutoffValue = 0.0;
  double z0 = 0.0;               // the held point's objective (updated likewise)
  bool hasIncumbent = false;
};
// Solves each unfinished component; *rc is 0 or the stop code.  False, with nothing
// changed, when the work storage cannot be had (the caller then solves the whole model).
bool heu_submip_components(BnbContext *ctx, HeuComponentRun *run, int *rc);
