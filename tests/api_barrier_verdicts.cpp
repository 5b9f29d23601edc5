// KXoptimize with KX_METHOD_BARRIER on linear models without an optimum: where the
// barrier iterations stall short of a certificate, the simplex that finishes from the
// stalled point (or takes over without one) must give the verdict of the model; a ray
// of unboundedness makes the model unbounded only when it has a feasible point.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

// A linear model given by its rows as (column, value) lists.
struct SparseLp {
  const char *name;
  int sense;
  std::vector<double> c, l, u, b;
  std::string types;
  std::vector<std::vector<std::pair<int, double>>> rows;
  int expected;  // model status of the verdict
};

int load_sparse(KXmodel m, const SparseLp &lp) {
  const int n = static_cast<int>(lp.c.size()), nc = static_cast<int>(lp.b.size());
  std::vector<std::vector<std::pair<int, double>>> cols(n);
  for (int i = 0; i < nc; ++i)
    for (const auto &e : lp.rows[i]) cols[e.first].push_back({i, e.second});
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (const auto &col : cols) {
    for (const auto &e : col) idx.push_back(e.first), val.push_back(e.second);
    beg.push_back(static_cast<int>(idx.size()));
  }
  return KXloadLPData(m, nc, n, lp.sense, 0.0, lp.c.data(), lp.b.data(), lp.types.c_str(),
                      static_cast<int>(idx.size()), beg.data(), nullptr, val.data(), idx.data(),
                      lp.l.data(), lp.u.data());
}

std::vector<SparseLp> cases() {
  std::vector<SparseLp> v;
  // A random LP (reduced from a sweep against COIN-OR Clp) that is unbounded along
  // x17 = 1, x7 = 0.509 with a gain of only 1.07e-4 per unit: the barrier's iterates
  // head off to infinity, the ray's residual stops at rounding level above the
  // certificate tolerance, and the iterations stall; the best point they kept lies
  // within the near-optimal tolerances.
  v.push_back(SparseLp{
      "unbounded_stall",
      KX_MAX,
      {2.171723379664122, 0.047457606501874035, 1.8748218266813799, -12.967604892071575,
       0.06013886721036487, -0.67113186440511, 0.0, -0.006625374106796672, 0.0410806753550404,
       1.2827320198062995, 2.8722743061927027, 48.79706046348361, 0.22773160482111587,
       2.962470415339969, -121.87540347108853, 331.54346969887325, -0.06297067041430993,
       0.003482640486407049, 59.46167278880256, 124.8120936340846, -0.8499107110311133,
       4.610455092609459},
      {-kInf, -kInf, 0.0, 0.0, 0.0, 0.0, -1.194092986606044, 0.0, 6.631116288694661,
       -40.86775178987091, 0.0, 0.0, -kInf, -kInf, -kInf, 0.0, -0.14133014284366932, 0.0,
       -kInf, -kInf, -7.683541535586986, -kInf},
      {kInf, kInf, kInf, kInf, kInf, kInf, 1.1662478909448164, kInf, 80.65158968774684,
       9.821308343677773, kInf, kInf, kInf, kInf, kInf, kInf, 0.9703817472335818, kInf, kInf,
       kInf, 5.882641996721031, kInf},
      {-15.648562000912207, 9.61756273471302, -1313.6908366183184, 0.3543911699336768,
       1.2560520970079991, 3.016141005733982, -8.763120602468891, 1.2961861104886758,
       -378.2571344041815, -8.923452762272337, -6.97189448604736, -1041.5140778249236,
       0.28020100800523023, -4.213889568009735, 1878.9131516935659},
      "ELEEEEEEEEEEEEE",
      {{{19, -4.773433430223974}},
       {{5, 0.02861048171793424}},
       {{3, -39.09702291466293}, {14, 105.75454307039621}, {20, -4.941524842827257}},
       {{1, -0.012968604887919332}, {9, -0.007242210264694838}},
       {{10, 0.0166524219427673}, {15, -6.381058809640785}},
       {{7, -0.00709518919678633}, {17, 0.0036147872355624454}},
       {{12, -16.091529489646906}},
       {{2, 0.04197839377550042}, {14, -2.416931927430573}, {15, -3.4284428123683286}},
       {{2, -5.229798337843708}},
       {{0, 0.001701963396211743}},
       {{18, -0.5176575354318603}},
       {{11, -402.68768669168054}, {21, -63.10719113165265}},
       {{13, -0.2973682264241871}},
       {{11, -2.2587049170207045}},
       {{4, 1.020144776540335}, {16, -95.86634381523338}}},
      KX_STATUS_UNBOUNDED});
  // A random LP after a sequence of edits (from a sweep against COIN-OR Clp): feasible,
  // with columns 1 and 7 in no row and costs that grow along them without end.  The
  // barrier ends without a verified answer and the simplex that takes over stops
  // "primal infeasible" although a feasible point exists.
  v.push_back(SparseLp{
      "unbounded_simplex_says_infeasible",
      KX_MAX,
      {-4.2225501152761815, 3.155990005013612, -1.3527028016388654, 2.058218710657796,
       -1.5510135363423538, 2.2228473379438407, 4.805442713781286, -2.027810423263659},
      {0.0, 0.0, 0.0, 0.0, -kInf, -kInf, -kInf, -kInf},
      {kInf, kInf, kInf, kInf, kInf, kInf, kInf, kInf},
      {6.166176383073237, -5.524387690677895, 2.0},
      "EEE",
      {{{0, 3.701204773767076}, {4, -0.22821591564628285}, {6, -2.136403179574484}},
       {{0, -4.247074785751343}, {2, 2.3932559507549653}},
       {{2, 3.0}, {4, -1.0}, {5, -2.0}}},
      KX_STATUS_UNBOUNDED});
  // min -x0, x1 >= 2, x1 <= 1: no feasible point, and x0 (in no row) is a ray along
  // which the cost falls.  The barrier finds the ray first; the model is infeasible,
  // not unbounded.
  v.push_back(SparseLp{"infeasible_with_a_ray",
                       KX_MIN,
                       {-1.0, 0.0},
                       {0.0, 0.0},
                       {kInf, kInf},
                       {2.0, 1.0},
                       "GL",
                       {{{1, 1.0}}, {{1, 1.0}}},
                       KX_STATUS_INFEASIBLE});
  // A random LP (from a sweep against COIN-OR Clp), feasible and unbounded along its
  // free columns: the ray the barrier finds stands, although a dual simplex with zero
  // costs from the slack basis ends "infeasible" on it.
  v.push_back(SparseLp{"unbounded_free_columns",
                       KX_MAX,
                       {-16.040166186463857, 29.85269661495032, 5.576086560953711,
                        -0.030400833758783948},
                       {-kInf, -kInf, -kInf, 0.0},
                       {kInf, kInf, kInf, kInf},
                       {2.906096923563444, 0.0, 1316.7288523578327, 2.144167420131947},
                       "LGEG",
                       {{},
                        {{3, 0.006020901757953334}},
                        {{0, -0.7413989372907958}, {1, 554.2369638483028}, {2, 7.042686760469029}},
                        {{2, -1.216380620773749}}},
                       KX_STATUS_UNBOUNDED});
  // min -2 x0 - x1, x1 - x2 = 0, x0 in [0, 1e20], x1 free, x2 >= 0: unbounded along
  // (0, 1, 1).  The crossover's simplex takes the bound of 1e20 for an infinite one and
  // finds the ray (1, 0, 0), which that bound stops; the verdict rests on a ray of the
  // model.
  v.push_back(SparseLp{"unbounded_beside_a_far_bound",
                       KX_MIN,
                       {-2, -1, 0},
                       {0, -kInf, 0},
                       {1e20, kInf, kInf},
                       {0},
                       "E",
                       {{{1, 1.0}, {2, -1.0}}},
                       KX_STATUS_UNBOUNDED});
  return v;
}

// With the crossover the barrier's answer carries the simplex verdict; the primal
// simplex alone gives the same one.
TEST(BarrierVerdicts, StalledIterationsOfAModelWithoutOptimum) {
  for (const SparseLp &lp : cases()) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER}) {
      SCOPED_TRACE(std::string(lp.name) + " method " + std::to_string(method));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(load_sparse(em.model, lp), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      EXPECT_EQ(status, lp.expected);
    }
  }
}

}  // namespace
