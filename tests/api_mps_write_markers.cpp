// Integer and set markers of models with more than 9999 integer runs or sets.  The
// marker lines number their runs and sets; in the fixed form a marker name has 8
// characters, so a fifth digit pushed the word 'MARKER' out of its field and the file
// written with return code 0 did not read back (2003 at the first such marker).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

namespace {

using mpstest::EnvModel;
using mpstest::Snapshot;
using mpstest::TempFile;
using mpstest::take;

// min sum x_j s.t. sum x_j >= 1, 0 <= x_j <= 5, with n columns.
void load_columns(KXmodel m, int n) {
  std::vector<double> c(n, 1.0), a(n, 1.0), l(n, 0.0), u(n, 5.0);
  std::vector<int> starts(n + 1), rows(n, 0);
  for (int j = 0; j <= n; ++j) starts[j] = j;
  const double b[1] = {1.0};
  ASSERT_EQ(0, KXloadLPData(m, 1, n, KX_MIN, 0.0, c.data(), b, "G", n, starts.data(), nullptr,
                            a.data(), rows.data(), l.data(), u.data()));
}

Snapshot write_and_read(EnvModel &em, int format) {
  TempFile f("markers.mps");
  EXPECT_EQ(0, KXwriteMPSFile(em.model, f.c_str(), format)) << "format " << format;
  KXmodel back = em.fresh();
  EXPECT_EQ(0, KXreadMPSFile(back, f.c_str(), format)) << "format " << format;
  return take(back);
}

constexpr int kRuns = 10002;  // integer runs or sets: more than 9999

// Columns alternate integer and continuous, so every integer column is a run of its own.
TEST(MpsWriteMarkers, ManyIntegerRunsReadBack) {
  const int n = 2 * kRuns;
  std::string types(n, 'C');
  for (int j = 0; j < n; j += 2) types[j] = 'I';
  for (int format : {0, 1, 2, 3}) {
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_columns(em.model, n));
    ASSERT_EQ(0, KXloadVarType(em.model, types.c_str()));
    const Snapshot back = write_and_read(em, format);
    ASSERT_EQ(n, back.n) << "format " << format;
    EXPECT_EQ(std::string(back.colTypes.begin(), back.colTypes.end()), types)
        << "format " << format;
    EXPECT_EQ(std::vector<double>(n, 5.0), back.u) << "format " << format;
  }
}

// Sets of two columns each, of type 1 and 2 in turn.
TEST(MpsWriteMarkers, ManySetsReadBack) {
  const int n = 2 * kRuns;
  std::string setTypes(kRuns, '\1');
  for (int k = 1; k < kRuns; k += 2) setTypes[k] = '\2';
  std::vector<int> begins(kRuns + 1), members(n);
  for (int k = 0; k <= kRuns; ++k) begins[k] = 2 * k;
  for (int j = 0; j < n; ++j) members[j] = j;
  for (int format : {0, 1, 2, 3}) {
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_columns(em.model, n));
    ASSERT_EQ(0, KXloadSETSData(em.model, kRuns, setTypes.c_str(), nullptr, begins.data(),
                                members.data()));
    const Snapshot back = write_and_read(em, format);
    ASSERT_EQ(n, back.n) << "format " << format;
    ASSERT_EQ(static_cast<size_t>(kRuns), back.setTypes.size()) << "format " << format;
    int wrong = 0;
    for (int k = 0; k < kRuns; ++k)
      wrong += back.setTypes[k] != setTypes[k] ||
               back.setMembers[k] != std::vector<int>{2 * k, 2 * k + 1};
    EXPECT_EQ(0, wrong) << "format " << format;
  }
}

}  // namespace
