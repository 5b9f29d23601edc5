// The benchmark models' folder comes from KAVOR_DATA_DIR.  A relative setting names a
// folder relative to the project root, so that a command such as
//   KAVOR_DATA_DIR=../shared/data ctest --test-dir build
// given in the checkout works although each test runs in a folder of the build tree.
// Both test programs link this file; it makes the setting absolute before main runs,
// so every test that reads the variable sees the absolute folder.
#include <cstdlib>
#include <string>

namespace {

bool resolve_data_dir() {
  const char *dir = std::getenv("KAVOR_DATA_DIR");
  if (!dir || !*dir || *dir == '/') return false;
  const std::string full = std::string(KAVOR_SOURCE_DIR) + "/" + dir;
  return setenv("KAVOR_DATA_DIR", full.c_str(), 1) == 0;
}

const bool kDataDirResolved = resolve_data_dir();

}  // namespace
