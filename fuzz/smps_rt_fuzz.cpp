// Fuzz target of the write-and-read-back round trip of the SMPS and SMPI file sets.
//
// The first byte chooses the file the rest of the input is (its value modulo 3: core,
// time, stoch) and the kind of set (bit 2: SMPI, else SMPS); the other two files are
// fixed valid ones.  For every set that reads, the set is written and read again, and
// the two programs must be the same: as many scenarios, and every scenario (up to
// eight) written as a model file gives the same text from both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_in[128], g_core[128], g_time[128], g_stoc[128], g_wcore[128], g_wtime[128],
    g_wstoc[128], g_scen1[128], g_scen2[128];

const char kCore[] =
    "NAME BUG\nROWS\n N obj\n G C0\n G C1\n G C2\n G C3\nCOLUMNS\n x01 obj 1 C3 1\n"
    " x01 C1 1 C0 1\n x02 obj 1 C2 1\n x02 C1 1 C0 1\n x03 obj 1 C3 1\n x03 C2 1 C0 1\n"
    " x04 obj 0.5 C3 1\n x04 C1 1\n x05 obj 0.5 C2 1\n x05 C1 1\n x06 obj 0.5 C3 1\n"
    " x06 C2 1\nRHS\n RHS C0 0 C1 1\n RHS C2 1 C3 1\nBOUNDS\n UP BND x04 5\nENDATA\n";
const char kTime[] = "TIME BUG\nPERIODS LP\n x01 C0 STG01\n x04 C1 STG02\nENDATA\n";
const char kStoc[] =
    "NAME BUG\nSCENARIOS DISCRETE REPLACE\n SC SCEN01 ROOT 0.5 STG02\n RHS C1 1.0\n"
    " RHS C2 1.0\n SC SCEN02 ROOT 0.5 STG02\n RHS C1 0.0\n UP BND x04 2\nENDATA\n";
const char kMpi[] =
    "BEGINMODEL NEWS\nVARIABLES\nX 0 0 1e30 C\nY 0 0 1e30 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR X\n"
    "EP_PUSH_NUM 1.5\nEP_PUSH_VAR Y\nEP_MULTIPLY\nEP_MINUS\nCONSTRAINTS\nR0 L\nEP_PUSH_VAR X\n"
    "EP_PUSH_NUM 200\nEP_MINUS\nR1 L\nEP_PUSH_VAR Y\nEP_PUSH_VAR X\nEP_MINUS\nR2 L\nEP_PUSH_VAR Y\n"
    "EP_PUSH_SPAR D\nEP_MINUS\nENDMODEL\n";
const char kMpiTime[] = "TIME NEWS\nPERIODS LP\n X R0 T1\n Y R1 T2\nSPARS\n D T2 100\nENDATA\n";
const char kMpiStoc[] = "STOCH NEWS\nINDEP DISCRETE\n INST D 80 T2 0.5\n INST D 120 T2 0.5\nENDATA\n";

void fail(const char *what) {
  std::fprintf(stderr, "smps_rt_fuzz: %s\n", what);
  std::abort();
}

void put_file(const char *path, const void *data, std::size_t size) {
  std::FILE *fp = std::fopen(path, "wb");
  if (!fp) fail("cannot write a scratch file");
  if (size) std::fwrite(data, 1, size, fp);
  std::fclose(fp);
}

std::string file_text(const char *path) {
  std::string s;
  std::FILE *fp = std::fopen(path, "rb");
  if (!fp) return s;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, got);
  std::fclose(fp);
  return s;
}

KXmodel read_set(bool mpi, const char *core, const char *time, const char *stoc) {
  int err = 0;
  KXmodel m = KXcreateModel(g_env, &err);
  if (!m) fail("no model");
  if (KXsetModelIntParameter(m, KX_IPARAM_MPS_OBJ_WRITESTYLE, 1) != 0) fail("write style");
  const int rc = mpi ? KXreadSMPIFile(m, core, time, stoc) : KXreadSMPSFile(m, core, time, stoc, 0);
  if (rc != 0) KXdeleteModel(&m);
  return m;
}

int scenarios(KXmodel m) {
  double n = -1;
  if (KXgetInfo(m, KX_DINFO_STOC_NUM_SCENARIOS, &n) != 0) return -1;
  return static_cast<int>(n);
}

// Scenario j of the model as a model file (MPI for a set of instruction lists).
std::string scenario_text(KXmodel m, bool mpi, int j, const char *path) {
  std::remove(path);
  const int rc = mpi ? KXwriteScenarioMPIFile(m, j, path) : KXwriteScenarioMPSFile(m, j, path, 0);
  if (rc != 0) return "error " + std::to_string(rc);
  return file_text(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_in, sizeof g_in, "kavor_smpsrt_fuzz", ".in");
  fuzz_scratch_path(g_core, sizeof g_core, "kavor_smpsrt_fuzz", ".cor");
  fuzz_scratch_path(g_time, sizeof g_time, "kavor_smpsrt_fuzz", ".tim");
  fuzz_scratch_path(g_stoc, sizeof g_stoc, "kavor_smpsrt_fuzz", ".sto");
  fuzz_scratch_path(g_wcore, sizeof g_wcore, "kavor_smpsrt_fuzz", "_w.cor");
  fuzz_scratch_path(g_wtime, sizeof g_wtime, "kavor_smpsrt_fuzz", "_w.tim");
  fuzz_scratch_path(g_wstoc, sizeof g_wstoc, "kavor_smpsrt_fuzz", "_w.sto");
  fuzz_scratch_path(g_scen1, sizeof g_scen1, "kavor_smpsrt_fuzz", "_s1.txt");
  fuzz_scratch_path(g_scen2, sizeof g_scen2, "kavor_smpsrt_fuzz", "_s2.txt");
  if (!std::freopen("/dev/null", "w", stdout)) fail("no /dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const int which = data[0] % 3;
  const bool mpi = (data[0] & 4) != 0;
  put_file(g_core, mpi ? kMpi : kCore, mpi ? sizeof kMpi - 1 : sizeof kCore - 1);
  put_file(g_time, mpi ? kMpiTime : kTime, mpi ? sizeof kMpiTime - 1 : sizeof kTime - 1);
  put_file(g_stoc, mpi ? kMpiStoc : kStoc, mpi ? sizeof kMpiStoc - 1 : sizeof kStoc - 1);
  put_file(g_in, data + 1, size - 1);
  KXmodel first = read_set(mpi, which == 0 ? g_in : g_core, which == 1 ? g_in : g_time,
                           which == 2 ? g_in : g_stoc);
  if (!first) return 0;
  const int wrc = mpi ? KXwriteSMPIFile(first, g_wcore, g_wtime, g_wstoc)
                      : KXwriteSMPSFile(first, g_wcore, g_wtime, g_wstoc, 0);
  if (wrc != 0) {
    KXdeleteModel(&first);
    return 0;
  }
  KXmodel second = read_set(mpi, g_wcore, g_wtime, g_wstoc);
  if (!second) fail("written set does not read back");
  const int n = scenarios(first);
  if (n != scenarios(second)) fail("scenario counts differ");
  for (int j = 0; j < n && j < 8; ++j)
    if (scenario_text(first, mpi, j, g_scen1) != scenario_text(second, mpi, j, g_scen2))
      fail("a scenario differs after the round trip");
  KXdeleteModel(&first);
  KXdeleteModel(&second);
  return 0;
}
