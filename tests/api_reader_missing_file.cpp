// The model-file readers on a file that is not there: the MPS, MPI and KAVOR readers
// report 2002, the LP reader reads such a file as an empty text and reports 2003, as
// for an empty file.  A null file name is refused with 2010.  Each leaves the model
// empty, and the model then reads a real file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

struct Case {
  const char *name;
  std::function<int(KXmodel, const char *)> read;
  int missing;  // the code for a file that does not exist
  const char *real;  // a file of the format in tests/data
  double optimum;
};

TEST(ReaderMissingFile, CodeByFormatAndModelStaysEmpty) {
  const Case cases[] = {
      {"LP", [](KXmodel m, const char *f) { return KXreadLPFile(m, f); },
       KXERR_ERROR_IN_MPS_FILE, "lp/afiro.lp", -464.753142857},
      {"KAVOR", [](KXmodel m, const char *f) { return KXreadKAVORFile(m, f); },
       KXERR_COULD_NOT_OPEN_FILE, nullptr, 0},
      {"MPS fixed", [](KXmodel m, const char *f) { return KXreadMPSFile(m, f, 1); },
       KXERR_COULD_NOT_OPEN_FILE, "afiro.mps", -464.753142857},
      {"MPS free", [](KXmodel m, const char *f) { return KXreadMPSFileFR(m, f, 0, 0, 0); },
       KXERR_COULD_NOT_OPEN_FILE, nullptr, 0},
      {"MPI", [](KXmodel m, const char *f) { return KXreadMPIFile(m, f); },
       KXERR_COULD_NOT_OPEN_FILE, nullptr, 0},
  };
  const std::string missing = data_path("no_such_model_file");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel e;
    ASSERT_NE(e.model, nullptr);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
    EXPECT_EQ(c.read(e.model, nullptr), KXERR_ILLEGAL_NULL_POINTER);
    EXPECT_EQ(c.read(e.model, missing.c_str()), c.missing);
    int n = -1;
    EXPECT_EQ(KXgetInfo(e.model, KX_IINFO_NUM_VARS, &n), KXERR_INFORMATION_NOT_AVAILABLE);
    if (c.missing == KXERR_ERROR_IN_MPS_FILE) {
      EXPECT_EQ(std::make_pair(0, std::string("Error at line 0.")), file_error(e.model));
    }
    if (!c.real) continue;
    ASSERT_EQ(c.read(e.model, data_path(c.real).c_str()), 0);
    int st = -1;
    double obj = 0;
    ASSERT_EQ(KXoptimize(e.model, KX_METHOD_DUAL_SIMPLEX, &st), 0);
    EXPECT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
    ASSERT_EQ(KXgetInfo(e.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6);
  }
}

}  // namespace
