// Branch and bound on the doubly-nonnegative bound for nonconvex quadratic programs
// whose only quadratic rows are complementarity constraints x_i*x_j = 0: best-first
// over boxes, each node bounded by the relaxation, local solves of the model over the
// node box for incumbents, and splits at a point of one column.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <new>

#include "env/options/gop_options.h"
#include "global/dnn.h"
#include "global/gop.h"
#include "global/reldiff.h"
#include "mip/prop/bb_ipdata.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/reform/il_helpers.h"
#include "runtime/timestamp.h"

namespace {

// The search minimises sense * objective, so that a maximised model is bounded from
// the right side: values, bounds and f0 below are in that minimised form.
struct Shift {
  std::vector<double> l;  // the model's lower bounds
  double f0 = 0.0;        // objective value at l
  double sense = 1.0;     // -1 for a maximised model
};

bool integer_model(KXmodel m) { return prop_count_integers(m) > 0; }

// The model fits when its objective has quadratic terms and every quadratic row is one
// off-diagonal term x_i*x_j = 0 of type 'E', without range or linear entries, on two
// columns with lower bound 0.
bool applicable(KXmodel m, std::vector<int> &rowTerm) {
  if (m->nQCnnz <= 0) return false;
  rowTerm.assign(static_cast<size_t>(m->nCons), -1);
  bool objective = false;
  for (int k = 0; k < m->nQCnnz; ++k) {
    const int r = m->paiQCrows[k];
    if (r < 0) {
      objective = true;
      continue;
    }
    if (rowTerm[r] != -1) return false;
    rowTerm[r] = k;
  }
  if (!objective) return false;
  std::vector<int> linear(static_cast<size_t>(m->nCons), 0);
  for (int j = 0; j < m->nVars; ++j) {
    const int e0 = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - e0;
    for (int e = e0; e < e0 + len; ++e)
      if (m->padAcoef[e] != 0.0) ++linear[m->paiArows[e]];
  }
  for (int r = 0; r < m->nCons; ++r) {
    const int k = rowTerm[r];
    if (k < 0) continue;
    const int i = m->paiQCcols1[k], j = m->paiQCcols2[k];
    if (m->pachConTypes[r] != 'E' || (m->padR && m->padR[r] != 0.0) || m->padB[r] != 0.0 || linear[r] > 0 ||
        i == j || m->padL[i] != 0.0 || m->padL[j] != 0.0)
      return false;
  }
  return true;
}

// Saved bounds, start point and print levels, put back on every return.
struct Restore {
  KXmodel m;
  std::vector<double> l, u, start;
  bool hadStart = false;
  int lp = 0, mip = 0, nlp = 0;
  explicit Restore(KXmodel model) : m(model) {
    l.assign(m->padL, m->padL + m->nVars);
    u.assign(m->padU, m->padU + m->nVars);
    if (m->padVarStartPoint) {
      hadStart = true;
      start.assign(m->padVarStartPoint, m->padVarStartPoint + m->nVars);
    }
    (void)KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &lp);
    (void)KXgetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, &mip);
    (void)KXgetModelIntParameter(m, KX_IPARAM_NLP_PRINTLEVEL, &nlp);
  }
  ~Restore() {
    for (int j = 0; j < m->nVars; ++j) {
      if (m->padL[j] != l[j]) (void)KXmodifyLowerBounds(m, 1, &j, &l[j]);
      if (m->padU[j] != u[j]) (void)KXmodifyUpperBounds(m, 1, &j, &u[j]);
    }
    if (hadStart) (void)KXloadVarStartPoint(m, start.data());
    (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, lp);
    (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, mip);
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_PRINTLEVEL, nlp);
  }
};

// The time left of the run (negative: no limit).
double time_left(const DnnData &d) {
  if (d.timeLimit < 0.0) return -1.0;
  return std::max(0.0, d.timeLimit - tim_to_seconds(tim_diff(tim_now(), d.wallStart)));
}

// Local solve of the model over the node box from z (shifted); z receives the
// solution, *value its objective less f(l), *status the solution's status.  With a
// time limit the solve gets no more than the time left (its own limit is put back);
// a solve stopped by it still hands over the point it has and returns 2017.
int dnn_local_solve(KXmodel m, const Shift &sh, const DnnData &d, const DnnNode &node, std::vector<double> &z,
                    double *value, int *status) {
  const int n = m->nVars;
  std::vector<double> x(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) x[j] = z[j] + sh.l[j];
  int rc = KXloadVarStartPoint(m, x.data());
  for (int j = 0; !rc && j < n; ++j) {
    const double lo = sh.l[j] + node.lo[j], up = sh.l[j] + node.up[j];
    if (m->padL[j] != lo) rc = KXmodifyLowerBounds(m, 1, &j, &lo);
    if (!rc && m->padU[j] != up) rc = KXmodifyUpperBounds(m, 1, &j, &up);
  }
  if (rc) return rc;
  *status = 0;
  GopSolution *g = m->pGopSolution;
  const bool integer = integer_model(m);
  const int limitParam = integer ? KX_DPARAM_MIP_TIMLIM : KX_DPARAM_SOLVER_TIMLMT;
  double ownLimit = -1.0;
  const double left = time_left(d);
  if (left >= 0.0) {
    (void)KXgetModelDouParameter(m, limitParam, &ownLimit);
    (void)KXsetModelDouParameter(m, limitParam, ownLimit >= 0.0 ? std::min(ownLimit, left) : left);
  }
  if (integer) {
    g->dMipCount += 1;
    rc = KXsolveMIP(m, nullptr);
    const MipSolution *s = m->pMipSolution;
    if ((!rc || rc == KXERR_TIME_LIMIT_REACHED) && s && lin_status_has_solution(s->nMipStatus)) {
      *status = s->nMipStatus;
      *value = sh.sense * s->dMipObj - sh.f0;
      for (int j = 0; j < n; ++j) z[j] = s->padX[j] - sh.l[j];
    }
    if (s) gop_add_sub_counters(g, s);
  } else {
    g->dNlpCount += 1;
    rc = KXoptimize(m, 4, nullptr);
    const LpNlpSolution *s = m->pSolution;
    if ((!rc || rc == KXERR_TIME_LIMIT_REACHED) && s && lin_status_has_solution(s->nModelStatus)) {
      *status = s->nModelStatus;
      *value = sh.sense * s->dPobj - sh.f0;
      for (int j = 0; j < n; ++j) z[j] = s->padX[j] - sh.l[j];
    }
    if (s) gop_add_sub_counters(g, s);
  }
  if (left >= 0.0) (void)KXsetModelDouParameter(m, limitParam, ownLimit);
  return rc;
}

// Splits the node at column k: the node keeps the upper part, the copy the lower part;
// both go before the first node whose bound is at least theirs.
void dnn_branch_node(std::list<DnnNode> &open, DnnNode node, int k, double point) {
  DnnNode lower = node;
  node.lo[k] = point;
  lower.up[k] = point;
  auto it = std::find_if(open.begin(), open.end(), [&](const DnnNode &o) { return o.bound >= node.bound; });
  it = open.insert(it, std::move(lower));
  open.insert(it, std::move(node));
}

int run(KXmodel m) {
  std::vector<int> rowTerm;
  if (!applicable(m, rowTerm)) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  const GopOptions *o = m->pGopOptions;
  const int n = m->nVars;
  Shift sh;
  sh.l.assign(m->padL, m->padL + n);
  for (double &v : sh.l)
    if (v <= -1e30) return KXERR_FEATURE_NOT_YET_SUPPORTED;  // no shift for a free column
  // The node boxes must be finite: a column without upper bound gives the root box no
  // middle to start from and the relaxation no bound, and a point that ran off to the
  // infinite bound would be taken as a proved optimum of an unbounded model.
  for (int j = 0; j < n; ++j)
    if (m->padU[j] >= 1e30) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  DnnData d;
  d.n = n;
  d.m = m->nCons;
  d.bndLim = o->dBndLim;
  d.fltTol = o->dFltTol;
  d.widTol = o->dWidTol;
  d.wallStart = tim_now();
  d.timeLimit = o->dTimeLimit;
  sh.sense = m->nObjSense == KX_MAX ? -1.0 : 1.0;
  d.c.assign(m->padC, m->padC + n);
  for (double &c : d.c) c *= sh.sense;
  sh.f0 = sh.sense * m->dObjConst;
  for (int j = 0; j < n; ++j) sh.f0 += d.c[j] * sh.l[j];
  for (int k = 0; k < m->nQCnnz; ++k) {
    const int r = m->paiQCrows[k], i = m->paiQCcols1[k], j = m->paiQCcols2[k];
    const double q = sh.sense * m->padQCcoef[k];
    if (r >= 0) {
      d.pairI.push_back(i);
      d.pairJ.push_back(j);
      continue;
    }
    d.qi.push_back(i);
    d.qj.push_back(j);
    d.qv.push_back(q);
    if (i == j) {
      d.c[i] += q * sh.l[i];
      sh.f0 += 0.5 * q * sh.l[i] * sh.l[i];
    } else {
      d.c[i] += q * sh.l[j];
      d.c[j] += q * sh.l[i];
      sh.f0 += q * sh.l[i] * sh.l[j];
    }
  }
  d.b.assign(m->padB, m->padB + d.m);
  d.rowType.assign(m->pachConTypes, m->pachConTypes + d.m);
  d.colBeg.resize(static_cast<size_t>(n));
  d.colLen.resize(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const int e0 = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - e0;
    d.colBeg[j] = static_cast<int>(d.rowIdx.size());
    for (int e = e0; e < e0 + len; ++e) {
      d.rowIdx.push_back(m->paiArows[e]);
      d.val.push_back(m->padAcoef[e]);
      d.b[m->paiArows[e]] -= m->padAcoef[e] * sh.l[j];
    }
    d.colLen[j] = static_cast<int>(d.rowIdx.size()) - d.colBeg[j];
    const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
    if (t == 'B' || (t == 'I' && m->padU[j] - m->padL[j] == 1.0)) d.binaries.push_back(j);
  }
  DnnNode root;
  root.n = n;
  for (char t : d.rowType) root.p += t != 'E';
  root.lo.assign(static_cast<size_t>(n), 0.0);
  root.up.resize(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) root.up[j] = m->padU[j] - sh.l[j];

  Restore restore(m);
  if (!m->pGopSolution) {
    const int rc = mdl_alloc_gop_solution(m);
    if (rc) return rc;
  }
  GopSolution *g = m->pGopSolution;
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_PRINTLEVEL, 0);
  const double t0 = tim_clock_seconds();
  double UB = 1e30, LB = 1e30;
  bool have = false;
  std::vector<double> best(static_cast<size_t>(n), 0.0), z(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j)
    z[j] = restore.hadStart ? restore.start[j] - sh.l[j] : 0.5 * root.up[j];
  double value = 0.0;
  int status = 0, bestStatus = 0;
  // A stop by the time limit or by the host (2017, 2023) ends the search with what it
  // has: the incumbent and the smallest bound of the boxes not yet closed.
  int stopRc = 0;
  int rc = dnn_local_solve(m, sh, d, root, z, &value, &status);
  if (rc == KXERR_TIME_LIMIT_REACHED) stopRc = rc;
  else if (rc) return rc;
  if (lin_status_has_solution(status) && value < UB) {
    UB = value;
    best = z;
    bestStatus = status;
    have = true;
    g->best_iter = 0;
    g->dFirstTime = g->dBestTime = tim_clock_seconds() - t0;
  }
  auto passes = [&](double ub, double bound) {
    return gop_reldiff(o->nOptChkMd, ub, bound, o->dFltTol) <= o->dOptTol;
  };
  std::list<DnnNode> open;
  open.push_back(root);
  int it = 0, maxLen = 0;
  g->nBoxes = 0;
  std::vector<double> point;
  while (!stopRc && !open.empty()) {
    if ((stopRc = gop_poll_callback(m, d.wallStart, d.timeLimit))) break;
    ++it;
    maxLen = std::max(maxLen, static_cast<int>(open.size()));
    g->nMaxDepth = maxLen;
    DnnNode node = std::move(open.front());
    open.pop_front();
    std::printf("iter = %d, depth = %d, UB = %15.8e, LB = %15.8e\n", it, static_cast<int>(open.size()), UB,
                node.bound);
    double width = 0.0;
    for (int j = 0; j < n; ++j) width = std::max(width, node.up[j] - node.lo[j]);
    if (passes(UB, node.bound) || width <= o->dWidTol) {
      LB = std::min(LB, node.bound);
      continue;
    }
    g->nBoxes += 1;
    double bound = 0.0;
    int k = -1, hasBound = 0, iters = 0;
    if ((rc = dnn_node_bound(m, d, UB, node, &bound, point, &k, &hasBound, &iters))) return rc;
    if (!hasBound) {
      if (node.bound - UB < o->dFltTol) LB = std::min(LB, UB);
      continue;
    }
    if (k < 0 || passes(UB, bound)) {
      LB = std::min(LB, bound);
      continue;
    }
    z = point;
    rc = dnn_local_solve(m, sh, d, node, z, &value, &status);
    if (rc == KXERR_TIME_LIMIT_REACHED) stopRc = rc;
    else if (rc) return rc;
    if (lin_status_has_solution(status) && value < UB) {
      if (!have) g->dFirstTime = tim_clock_seconds() - t0;
      UB = value;
      best = z;
      bestStatus = status;
      have = true;
      g->best_iter = it;
      g->dBestTime = tim_clock_seconds() - t0;
      if (passes(UB, bound)) {
        LB = std::min(LB, bound);
        continue;
      }
    }
    double at = point[k];
    if (std::fabs(at - node.lo[k]) <= o->dWidTol || std::fabs(node.up[k] - at) <= o->dWidTol)
      at = 0.5 * (node.lo[k] + node.up[k]);
    std::printf("branch dir = %d, point = %f, l = %f, u = %f\n", k, at, node.lo[k], node.up[k]);
    dnn_branch_node(open, std::move(node), k, at);
  }
  g->dBbIter = it;
  g->nTotTime = static_cast<int>(tim_clock_seconds() - t0);
  // After a stop the boxes still open bound what was not searched.
  for (const DnnNode &left : open) LB = std::min(LB, left.bound);
  if (!have) {
    // Nothing proved: the caller goes on with its general method, unless the run was
    // stopped, which ends the solve.
    g->nGopStatus = KX_STATUS_UNKNOWN;
    if (stopRc) g->dBestBound = sh.sense * (sh.f0 + LB);
    return stopRc;
  }
  // A stopped search proved nothing: the incumbent is the best point it found.
  const int finalStatus = !stopRc ? KX_STATUS_OPTIMAL
                          : bestStatus == KX_STATUS_OPTIMAL || bestStatus == KX_STATUS_BASIC_OPTIMAL ||
                                  bestStatus == KX_STATUS_LOCAL_OPTIMAL
                              ? KX_STATUS_LOCAL_OPTIMAL
                              : KX_STATUS_FEASIBLE;
  // In the model's own sense: for a maximised model the bound is an upper one.
  const double obj = sh.sense * (sh.f0 + UB), lower = sh.sense * (sh.f0 + std::min(LB, UB));
  std::vector<double> x(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) x[j] = best[j] + sh.l[j];
  if (integer_model(m) && m->pMipSolution) {
    MipSolution *s = m->pMipSolution;
    for (int j = 0; j < n && j < s->nXLen; ++j) s->padX[j] = x[j];
    s->dMipObj = obj;
    s->dBestBound = lower;
    s->nMipStatus = finalStatus;
  } else if (m->pSolution) {
    LpNlpSolution *s = m->pSolution;
    for (int j = 0; j < n && j < s->nVarsCap; ++j) s->padX[j] = x[j];
    s->dPobj = obj;
    s->nModelStatus = s->nPrimalStatus = finalStatus;
  }
  for (int j = 0; j < n && j < g->nXLen; ++j) g->padX[j] = x[j];
  g->dObj = obj;
  g->dBestBound = lower;
  g->nGopStatus = finalStatus;
  g->opt_gap = UB - std::min(LB, UB);
  return stopRc;
}

}  // namespace

void gop_add_sub_counters(GopSolution *g, const LpNlpSolution *s) {
  g->dSimIter += s->dSimIter;
  g->dBarIter += s->dBarIter;
  g->dNlpIter += s->dNlpIter;
}

void gop_add_sub_counters(GopSolution *g, const MipSolution *s) {
  g->dLpCount += s->nLpCount;
  g->dSimIter += s->dSimIter;
  g->dBarIter += s->dBarIter;
  g->dNlpIter += s->dNlpIter;
  g->dMipBranch += s->nBranchCount;
  for (int k = 0; k < 3; ++k) g->anRefactor[k] += s->anRefactor[k];
}

int dnn_bnb_solve(KXmodel model, int *) {
  if (!model || !model->pGopOptions) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return run(model);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
