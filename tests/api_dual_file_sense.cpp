// Writing the explicit dual as a model file in a chosen objective sense: the file read
// back and solved gives the dual optimum (the primal optimum, by strong duality) in the
// sense asked for, whichever sense the primal has, in the MPS and the KAVOR format.
#include <cmath>
#include <string>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

// min x + 2y  s.t.  x + y >= 2,  x - y <= 1,  x, y >= 0: optimum 2.5 at (1.5, 0.5).
// With every cost negated and the sense turned, the same model maximises with optimum
// -2.5.
int load_primal(KXmodel m, int sense) {
  const double sign = sense == KX_MIN ? 1.0 : -1.0;
  const double c[] = {sign * 1.0, sign * 2.0};
  const double b[] = {2.0, 1.0};
  const int starts[] = {0, 2, 4};
  const int rows[] = {0, 1, 0, 1};
  const double vals[] = {1.0, 1.0, 1.0, -1.0};
  const double l[] = {0.0, 0.0};
  const double u[] = {1e30, 1e30};
  return KXloadLPData(m, 2, 2, sense, 0.0, c, b, "GL", 4, starts, nullptr, vals, rows, l, u);
}

struct Case {
  bool mps;          // MPS (free form, default objective style) or KAVOR format
  int primalSense;   // sense of the primal model
  int dualSense;     // sense asked of the written dual
  int readSense;     // sense of the model read back from the file
  double optimum;    // its optimum
};

// The dual of the minimising primal maximises with optimum 2.5; asked to minimise, it
// is written as the minimisation of the negated objective (optimum -2.5).  The dual of
// the maximising primal (optimum -2.5) minimises with optimum -2.5; asked to maximise,
// it maximises the negated objective (optimum 2.5).  The MPS writer's default style
// writes a maximisation as the minimisation of the negated costs, so an MPS file asked
// to maximise reads back as a minimisation with the negated optimum.
const Case kCases[] = {
    {false, KX_MIN, KX_MAX, KX_MAX, 2.5},   {false, KX_MIN, KX_MIN, KX_MIN, -2.5},
    {false, KX_MAX, KX_MIN, KX_MIN, -2.5},  {false, KX_MAX, KX_MAX, KX_MAX, 2.5},
    {true, KX_MIN, KX_MAX, KX_MIN, -2.5},   {true, KX_MIN, KX_MIN, KX_MIN, -2.5},
    {true, KX_MAX, KX_MIN, KX_MIN, -2.5},   {true, KX_MAX, KX_MAX, KX_MIN, -2.5},
};

TEST(DualFileSense, DualReadsBackInTheAskedSenseWithTheDualOptimum) {
  for (const Case &k : kCases) {
    SCOPED_TRACE(std::string(k.mps ? "MPS" : "KAVOR") + ", primal sense " +
                 std::to_string(k.primalSense) + ", dual asked " + std::to_string(k.dualSense));
    EnvModel em;
    ASSERT_EQ(0, load_primal(em.model, k.primalSense));
    TempFile f(k.mps ? "dual.mps" : "dual.kmf");
    ASSERT_EQ(0, k.mps ? KXwriteDualMPSFile(em.model, f.c_str(), 0, k.dualSense)
                       : KXwriteDualKAVORFile(em.model, f.c_str(), k.dualSense));
    KXmodel back = em.fresh();
    ASSERT_EQ(0, k.mps ? KXreadMPSFile(back, f.c_str(), 0) : KXreadKAVORFile(back, f.c_str()))
        << f.read();
    int sense = 0;
    ASSERT_EQ(0, KXgetLPData(back, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(k.readSense, sense) << f.read();
    int status = 0;
    ASSERT_EQ(0, KXoptimize(back, KX_METHOD_AUTO, &status));
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL)
        << "status " << status << "\n"
        << f.read();
    double obj = 0;
    ASSERT_EQ(0, KXgetObjective(back, &obj));
    EXPECT_NEAR(k.optimum, obj, 1e-9) << f.read();
  }
}

}  // namespace
