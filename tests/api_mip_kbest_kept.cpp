// What a K-best search leaves behind: where the numbered solution files go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

// The files are named from the file part of the name up to its first '.': dots in the
// directory part ("kb.dir", "./", "../") must not cut the name there.
TEST(ApiMipKBestKept, SolutionFilesStayInTheNamedDirectory) {
  namespace fs = std::filesystem;
  const fs::path top = fs::path(::testing::TempDir()) / ("kavor_kbest_" + std::to_string(::getpid()));
  const fs::path dir = top / "kb.dir";
  fs::remove_all(top);
  ASSERT_TRUE(fs::create_directories(dir));
  const std::string d = dir.string() + "/";
  struct Case {
    std::string name, first;
  } cases[] = {
      {d + "out.dat", d + "out_1.sol"},
      {d + "./a.b.c", d + "./a_1.sol"},
      {d + "../kb.dir/plain", d + "../kb.dir/plain_1.sol"},
  };
  EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, 2};
  lp.a = {{1, 1}};
  lp.b = {1};
  lp.types = "L";
  lp.l = {0, 0};
  lp.u = {1, 1};
  ASSERT_EQ(load_mip(em.model, lp, "BB"), 0);
  ASSERT_EQ(solve(em.model).status, KX_STATUS_OPTIMAL);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(KXgetKBestMIPSols(em.model, c.name.c_str(), nullptr, nullptr, 1), 0);
    EXPECT_TRUE(fs::exists(c.first));
  }
  // Nothing went next to the directory.
  int strays = 0;
  for (const fs::directory_entry &e : fs::directory_iterator(top))
    if (e.path() != dir) ++strays;
  EXPECT_EQ(strays, 0);
  fs::remove_all(top);
}
