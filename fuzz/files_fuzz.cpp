// Fuzz target of the readers of the side files: binary basis files, priority and
// start-point files, parameter files, the SMPS and SMPI file sets, the block
// and time structure file, the sparse-vector store and the file-LP solution file.
//
// The first byte chooses the reader (its value modulo 14); the rest is the file.  The
// SMPS and SMPI readers take the input as one of the three files and fixed valid files
// for the other two.  The store takes the second byte as its slot count k, then 8k bytes of
// index file and the rest as data file.  Checked for every input: the read ends with a
// code and never harms memory, a recorded file-error text fits its 256-byte buffer, and
// a model that took a side file still solves or reports a code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_in[128], g_model[128], g_core[128], g_time[128], g_stoc[128], g_base[128], g_spv[160],
    g_coff[160];

const char kModel[] =
    "NAME T\nROWS\n N obj\n L r1\n G r2\n E r3\nCOLUMNS\n x obj 1 r1 2\n x r2 1\n"
    " y obj -1 r1 1\n y r3 1\n z obj 2 r2 1\n z r3 -1\nRHS\n rhs r1 4 r2 1\n rhs r3 0\n"
    "BOUNDS\n UP bnd x 3\n FR bnd z\nENDATA\n";
const char kCore[] =
    "NAME BUG\nROWS\n N obj\n G C0\n G C1\n G C2\n G C3\nCOLUMNS\n x01 obj 1 C3 1\n"
    " x01 C1 1 C0 1\n x02 obj 1 C2 1\n x02 C1 1 C0 1\n x03 obj 1 C3 1\n x03 C2 1 C0 1\n"
    " x04 obj 0.5 C3 1\n x04 C1 1\n x05 obj 0.5 C2 1\n x05 C1 1\n x06 obj 0.5 C3 1\n"
    " x06 C2 1\nRHS\n RHS C0 0 C1 1\n RHS C2 1 C3 1\nBOUNDS\n UP BND x04 5\nENDATA\n";
const char kTime[] =
    "TIME BUG\nPERIODS LP\n x01 C0 STG01\n x04 C1 STG02\nENDATA\n";
const char kMpi[] =
    "BEGINMODEL NEWS\nVARIABLES\nX 0 0 1e30 C\nY 0 0 1e30 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR X\n"
    "EP_PUSH_NUM 1.5\nEP_PUSH_VAR Y\nEP_MULTIPLY\nEP_MINUS\nCONSTRAINTS\nR0 L\nEP_PUSH_VAR X\n"
    "EP_PUSH_NUM 200\nEP_MINUS\nR1 L\nEP_PUSH_VAR Y\nEP_PUSH_VAR X\nEP_MINUS\nR2 L\nEP_PUSH_VAR Y\n"
    "EP_PUSH_SPAR D\nEP_MINUS\nENDMODEL\n";
const char kMpiTime[] = "TIME NEWS\nPERIODS LP\n X R0 T1\n Y R1 T2\nSPARS\n D T2 100\nENDATA\n";
const char kMpiStoc[] = "STOCH NEWS\nINDEP DISCRETE\n INST D 80 T2 0.5\n INST D 120 T2 0.5\nENDATA\n";
const char kStoc[] =
    "NAME BUG\nSCENARIOS DISCRETE REPLACE\n SC SCEN01 ROOT 0.5 STG02\n RHS C1 1.0\n"
    " RHS C2 1.0\n SC SCEN02 ROOT 0.5 STG02\n RHS C1 0.0\n UP BND x04 2\nENDATA\n";

void fail(const char *what) {
  std::fprintf(stderr, "files_fuzz: %s\n", what);
  std::abort();
}

void put_file(const char *path, const void *data, std::size_t size) {
  std::FILE *fp = std::fopen(path, "wb");
  if (!fp) fail("cannot write a scratch file");
  if (size) std::fwrite(data, 1, size, fp);
  std::fclose(fp);
}

void check_file_error(KXmodel m) {
  int line = 0;
  char text[1024];
  text[0] = '\0';
  KXgetFileError(m, &line, text);
  if (std::strlen(text) > 255) fail("file-error text too long");
}

// A fresh model holding kModel.
KXmodel loaded_model() {
  int err = 0;
  KXmodel m = KXcreateModel(g_env, &err);
  if (!m) fail("no model");
  if (KXreadMPSFile(m, g_model, 0) != 0) fail("the model file does not read");
  return m;
}

void side_file(int kind) {
  KXmodel m = loaded_model();
  int rc = 0, status = 0;
  switch (kind) {
    case 0: rc = KXreadBasis(m, g_in, 1); break;
    case 1: rc = KXreadVarPriorities(m, g_in); break;
    case 2: rc = KXreadVarStartPoint(m, g_in); break;
    case 3: rc = KXreadModelParameter(m, g_in); break;
    default:
      rc = KXreadBlockStructure(m, g_in);
      check_file_error(m);
      break;
  }
  // Whatever the file left behind, the model still solves or says why not.
  if (rc == 0 && kind != 3) (void)KXoptimize(m, 1, &status);
  KXdeleteModel(&m);
}

void env_parameters() {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  if (!env) fail("no environment");
  (void)KXreadEnvParameter(env, g_in);
  KXdeleteEnv(&env);
}

// One SMPS (instructionList false) or SMPI file set; `which` names the file the input is.
void smps(int which, bool instructionList) {
  if (instructionList) {
    put_file(g_core, kMpi, sizeof kMpi - 1);
    put_file(g_time, kMpiTime, sizeof kMpiTime - 1);
    put_file(g_stoc, kMpiStoc, sizeof kMpiStoc - 1);
  } else {
    put_file(g_core, kCore, sizeof kCore - 1);
    put_file(g_time, kTime, sizeof kTime - 1);
    put_file(g_stoc, kStoc, sizeof kStoc - 1);
  }
  const char *core = which == 0 ? g_in : g_core;
  const char *time = which == 1 ? g_in : g_time;
  const char *stoc = which == 2 ? g_in : g_stoc;
  int err = 0;
  KXmodel m = KXcreateModel(g_env, &err);
  if (!m) fail("no model");
  if (instructionList) (void)KXreadSMPIFile(m, core, time, stoc);
  else (void)KXreadSMPSFile(m, core, time, stoc, 0);
  check_file_error(m);
  KXdeleteModel(&m);
}

void store(const std::uint8_t *data, std::size_t size) {
  const std::size_t slots = size > 0 ? data[0] % 16 : 0;
  std::size_t indexBytes = 8 * slots;
  if (size < 1 + indexBytes) indexBytes = size > 0 ? size - 1 : 0;
  put_file(g_coff, data + 1, indexBytes);
  put_file(g_spv, data + 1 + indexBytes, size - 1 - indexBytes);
  int err = 0;
  SpvFile *f = KXbioOpenFile(g_env, g_base, &err);
  if (!f) fail("store does not open");
  KXspv *v = KXcreateSPV(g_env, 64);
  if (!v) fail("no vector");
  const int count = KXbioGetSPVCount(f);
  for (int k = 0; k < count; ++k) {
    std::int64_t offset = 0;
    if (KXbioReadIdxAt(f, k, &offset) != 1) fail("index slot does not read");
    if (offset < 0 || offset > 2147483647) continue;
    const int items = KXbioReadSPVAt(f, static_cast<int>(offset), v);
    if (items > 5 + 2 * v->nCapacity) fail("more items than the vector holds");
  }
  // A record read back appends to the store.
  v->nRecordIndex = count;
  if (v->nNnz > v->nCapacity) v->nNnz = 0;
  (void)KXbioAppendSPV(f, v);
  KXdeleteSPV(&v);
  if (KXbioCloseFile(f) != 0) fail("store does not close");
}

void solution_file() {
  int status = 0, cons = 0, structural = 0, passes = 0;
  std::int64_t vars = 0;
  double obj = 0, seconds = 0;
  if (KXreadSolutionFileLP(g_in, 0, 0, 0, &status, &obj, &cons, &vars, &structural, &passes,
                           &seconds, nullptr, nullptr) != 0)
    return;
  if (status == KX_STATUS_INFEASIBLE || vars <= 0 || vars > (1 << 16) || cons > (1 << 16)) return;
  std::vector<double> primal(static_cast<std::size_t>(vars)), dual(static_cast<std::size_t>(cons) + 1);
  if (KXreadSolutionFileLP(g_in, 0, 0, vars - 1, &status, &obj, &cons, &vars, &structural,
                           &passes, &seconds, primal.data(), dual.data()) != 0)
    fail("a file whose header read gives no values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_in, sizeof g_in, "kavor_files_fuzz", ".in");
  fuzz_scratch_path(g_model, sizeof g_model, "kavor_files_fuzz", "_model.mps");
  fuzz_scratch_path(g_core, sizeof g_core, "kavor_files_fuzz", ".cor");
  fuzz_scratch_path(g_time, sizeof g_time, "kavor_files_fuzz", ".tim");
  fuzz_scratch_path(g_stoc, sizeof g_stoc, "kavor_files_fuzz", ".sto");
  fuzz_scratch_path(g_base, sizeof g_base, "kavor_files_fuzz", "_store");
  std::snprintf(g_spv, sizeof g_spv, "%s.spv", g_base);
  std::snprintf(g_coff, sizeof g_coff, "%s.coff", g_base);
  put_file(g_model, kModel, sizeof kModel - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const int kind = data[0] % 14;
  if (kind == 9) {
    store(data + 1, size - 1);
    return 0;
  }
  put_file(g_in, data + 1, size - 1);
  if (kind <= 4) side_file(kind);
  else if (kind == 5) env_parameters();
  else if (kind <= 8) smps(kind - 6, false);
  else if (kind == 10) solution_file();
  else smps(kind - 11, true);
  return 0;
}
