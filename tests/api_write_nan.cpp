// Model files of models that hold a NaN: no text of a model file reads back as NaN (the
// MPS reader refuses "NAN", an upper bound without a line reads back as +infinity, and
// the KAVOR reader takes "nan" for a column name), so the MPS and KAVOR writers refuse
// such a model with 2047 before they create the file.  The same model with the NaN
// replaced by a number writes and reads back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

namespace {

using mpstest::EnvModel;
using mpstest::TempFile;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

enum Place { kCost, kConstant, kRhs, kEntry, kLower, kUpper, kScLower, kQuadratic };

struct Case {
  const char *name;
  Place place;
  bool kavor;  // the KAVOR format carries this number too
};

// min x0 + x1 (+ x0^2) s.t. x0 + x1 >= 1, x0 in [0, 5], x1 semicontinuous in {0} or
// [0.5, 10]; the number at `place` is `value`.
void load(KXmodel m, Place place, double value) {
  double c[2] = {1, 1}, b[1] = {1}, a[2] = {1, 1}, l[2] = {0, 0}, u[2] = {5, 10};
  double constant = 0, scLower = 0.5, q = 2;
  switch (place) {
    case kCost: c[0] = value; break;
    case kConstant: constant = value; break;
    case kRhs: b[0] = value; break;
    case kEntry: a[0] = value; break;
    case kLower: l[0] = value; break;
    case kUpper: u[0] = value; break;
    case kScLower: scLower = value; break;
    case kQuadratic: q = value; break;
  }
  const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
  ASSERT_EQ(0, KXloadLPData(m, 1, 2, KX_MIN, constant, c, b, "G", 2, starts, nullptr, a, rows, l,
                            u));
  const int sc[1] = {1};
  const double scUpper[1] = {10};
  ASSERT_EQ(0, KXloadSemiContData(m, 1, sc, &scLower, scUpper));
  const int qr[1] = {-1}, qc[1] = {0};
  ASSERT_EQ(0, KXloadQCData(m, 1, qr, qc, qc, &q));
}

bool exists(const char *path) {
  struct stat st;
  return stat(path, &st) == 0;
}

TEST(WriteNan, ModelFileWritersRefuseNaN) {
  const Case cases[] = {
      {"cost", kCost, true},          {"objective constant", kConstant, true},
      {"right-hand side", kRhs, true}, {"matrix entry", kEntry, true},
      {"lower bound", kLower, true},   {"upper bound", kUpper, true},
      {"semicontinuous lower bound", kScLower, false},
      {"quadratic term", kQuadratic, false},
  };
  for (const Case &k : cases) {
    EnvModel em;
    load(em.model, k.place, kNaN);
    for (int format : {0, 1}) {
      TempFile f("nan.mps");
      EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, KXwriteMPSFile(em.model, f.c_str(), format))
          << k.name << ", format " << format;
      EXPECT_FALSE(exists(f.c_str())) << k.name << ", format " << format;
    }
    TempFile kmf("nan.kmf");
    const int rc = KXwriteKAVORFile(em.model, kmf.c_str());
    if (k.kavor) {
      EXPECT_EQ(KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE, rc) << k.name;
      EXPECT_FALSE(exists(kmf.c_str())) << k.name;
    } else {
      // The KAVOR format leaves these parts out: the file is written and reads back.
      EXPECT_EQ(0, rc) << k.name;
      KXmodel back = em.fresh();
      EXPECT_EQ(0, KXreadKAVORFile(back, kmf.c_str())) << k.name;
    }

    // The same model with a number in that place writes and reads back.
    EnvModel fine;
    load(fine.model, k.place, 0.75);
    for (int format : {0, 1}) {
      TempFile f("fine.mps");
      ASSERT_EQ(0, KXwriteMPSFile(fine.model, f.c_str(), format)) << k.name;
      KXmodel back = fine.fresh();
      EXPECT_EQ(0, KXreadMPSFile(back, f.c_str(), format)) << k.name << ", format " << format;
    }
  }
}

}  // namespace
