// The sampled copy of an instruction-list core mapped onto LP: its core is the model's
// LP with the mapped elements at their parameters' values, like the record's own core.
// Built from the model alone, the copy had every mapped element at 0: a parameter
// without an event dropped out of the program, and a random coefficient was no nonzero
// of the copy's core, so that sampling refused it (2310).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

// min x + 3y  s.t.  x <= E (stage 0),  A x + y >= 4,  B x - z <= D (stage 1), with
// E = 1.5 and A = 2 fixed parameters; B (core 1) and D (core 10) leave the last row
// slack.  Every scenario: x = 1.5, y = 1, objective 4.5.  With E or A at 0 it would
// be x = 0, y = 4 and 12.
const char kCore[] =
    "BEGINMODEL MAPPED\nVARIABLES\nX 0 0 10 C\nY 0 0 1e30 C\nZ 0 0 1e30 C\nOBJECTIVES\nOBJ MIN\n"
    "EP_PUSH_VAR X\nEP_PUSH_NUM 3\nEP_PUSH_VAR Y\nEP_MULTIPLY\nEP_PLUS\n"
    "CONSTRAINTS\nR0 L\nEP_PUSH_VAR X\nEP_PUSH_SPAR E\nEP_MINUS\n"
    "R1 G\nEP_PUSH_SPAR A\nEP_PUSH_VAR X\nEP_MULTIPLY\nEP_PUSH_VAR Y\nEP_PLUS\nEP_PUSH_NUM 4\nEP_MINUS\n"
    "R2 L\nEP_PUSH_SPAR B\nEP_PUSH_VAR X\nEP_MULTIPLY\nEP_PUSH_VAR Z\nEP_MINUS\nEP_PUSH_SPAR D\nEP_MINUS\n"
    "ENDMODEL\n";
const char kTime[] =
    "TIME MAPPED\nPERIODS LP\n    X R0 T0\n    Y R1 T1\nSPARS\n    E T0 1.5\n    A T1 2\n    B T1 1\n    D T1 10\n"
    "ENDATA\n";

struct Case {
  const char *name;
  const char *stoch;
};

const Case kCases[] = {
    {"random coefficient, uniform", "STOCH MAPPED\nINDEP UNIFORM\n    INST B 0.5 T1 1.5\nENDATA\n"},
    {"random coefficient, discrete",
     "STOCH MAPPED\nINDEP DISCRETE\n    INST B 0.5 T1 0.5\n    INST B 1.5 T1 0.5\nENDATA\n"},
    {"random right-hand side, uniform", "STOCH MAPPED\nINDEP UNIFORM\n    INST D 9 T1 11\nENDATA\n"},
};

void write(const std::string &path, const char *text) {
  std::ofstream(path) << text;
}

TEST(StocMappedSampledCore, SampledCopyKeepsTheMappedElements) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.dir.empty());
  const std::string cor = scratch.dir + "/m.mpi", tim = scratch.dir + "/m.tim", sto = scratch.dir + "/m.sto";
  write(cor, kCore);
  write(tim, kTime);
  for (const Case &c : kCases)
    for (int mapToLp : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", mapped " << mapToLp);
      write(sto, c.stoch);
      EnvModel em;
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_MAP_MPI2LP, mapToLp), 0);
      ASSERT_EQ(KXreadSMPIFile(em.model, cor.c_str(), tim.c_str(), sto.c_str()), 0);
      const int sizes[] = {1, 5};
      const int sampled = KXloadSampleSizes(em.model, sizes);
      EXPECT_EQ(sampled, 0);
      if (sampled) continue;
      int status = -1;
      ASSERT_EQ(KXsolveSP(em.model, &status), 0);
      EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
      EXPECT_NEAR(obj, 4.5, 1e-7);
      // A scenario of the sampled tree and the core values alone have the same optimum.
      for (int j : {0, -1}) {
        int err = -1;
        KXmodel s = KXgetScenarioModel(em.model, j, &err);
        ASSERT_EQ(err, 0) << j;
        int st = -1;
        double sobj = 0.0;
        EXPECT_EQ(KXoptimize(s, 0, &st), 0) << j;
        EXPECT_EQ(KXgetInfo(s, KX_DINFO_POBJ, &sobj), 0) << j;
        EXPECT_NEAR(sobj, 4.5, 1e-7) << j;
        KXdeleteModel(&s);
      }
    }
}

}  // namespace
