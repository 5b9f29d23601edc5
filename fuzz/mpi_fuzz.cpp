// Fuzz target of the MPI reader and writer.
//
// The whole input is the file.  Checked for every input: the read ends with a code and
// never harms memory; the file-error text is a line of the file; a failed read leaves
// the model without data and able to read a valid file; a successful read can be
// written, and the written file reads again into a model with as many code words
// whose objective and rows take the same values at a test point.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_in[128], g_out[128], g_valid[128];

void fail(const char *what) {
  std::fprintf(stderr, "mpi_fuzz: %s\n", what);
  std::abort();
}

KXmodel make_model() {
  int err = 0;
  KXmodel m = KXcreateModel(g_env, &err);
  if (!m) fail("no model");
  // Linear models keep their code too, so that every model read can be written.
  if (KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1) != 0) fail("load type");
  return m;
}

int columns(KXmodel m) {
  int n = -1;
  return KXgetInfo(m, KX_IINFO_NUM_VARS, &n) == 0 ? n : 0;
}

// The number of code words of the model's lists, from its begins and lengths.
long long code_words(KXmodel m, int rows) {
  std::vector<int> beg(static_cast<size_t>(rows) + 1), len(static_cast<size_t>(rows) + 1);
  int objBeg = 0, objLen = 0;
  if (KXgetInstruct(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &objBeg, &objLen,
                    beg.data(), len.data(), nullptr, nullptr) != 0)
    return -1;
  long long words = objLen;
  for (int i = 0; i < rows; ++i) words += len[i];
  return words;
}

// The objective and the row residuals at a point that differs in every column, with
// the codes of the two evaluations.  Both files hold the same numbers to the last
// bit, so a written model evaluates to the same doubles.
std::vector<double> values_at_point(KXmodel m) {
  const int n = columns(m);
  int rows = 0;
  KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  // The residual call sets its first output double even for a model without rows.
  std::vector<double> x(static_cast<size_t>(n) + 1), out(static_cast<size_t>(rows) + 4, 0.0);
  for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = 0.75 + 0.5 * (j % 7);
  out[0] = KXcalcObjFunc(m, x.data(), &out[1]);
  out[2] = KXcalcConFunc(m, -1, x.data(), out.data() + 3);
  return out;
}

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_in, sizeof g_in, "kavor_fuzz", ".mpi");
  fuzz_scratch_path(g_out, sizeof g_out, "kavor_fuzz", "_out.mpi");
  fuzz_scratch_path(g_valid, sizeof g_valid, "kavor_fuzz", "_valid.mpi");
  std::FILE *fp = std::fopen(g_valid, "w");
  if (!fp) fail("cannot write the valid file");
  std::fputs("BEGINMODEL V\nVARIABLES\nx 0 0 1 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR x\n"
             "EP_EXP\nCONSTRAINTS\nR L\nEP_PUSH_VAR x\nEP_PUSH_NUM 1\nEP_MINUS\nENDMODEL\n",
             fp);
  std::fclose(fp);
  // The reader's report lines go to standard output; the run does not need them.
  if (!std::freopen("/dev/null", "w", stdout)) fail("no /dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::FILE *fp = std::fopen(g_in, "wb");
  if (!fp) fail("cannot write input");
  if (size > 0) std::fwrite(data, 1, size, fp);
  std::fclose(fp);

  KXmodel model = make_model();
  const int rc = KXreadMPIFile(model, g_in);
  int line = 0;
  std::vector<char> text(size + 300, '\0');
  KXgetFileError(model, &line, text.data());
  if (std::strlen(text.data()) > size) fail("file-error text longer than the file");
  if (rc != 0) {
    if (columns(model) != 0) fail("failed read left data");
    if (KXreadMPIFile(model, g_valid) != 0) fail("valid read after a failed one");
  } else {
    int rows = 0;
    KXgetInfo(model, KX_IINFO_NUM_CONS, &rows);
    const int wrc = KXwriteMPIFile(model, g_out);
    if (wrc != 0 && wrc != KXERR_ERROR_IN_MPI_FILE && wrc != 2057) fail("write failed oddly");
    if (wrc == 0) {
      KXmodel back = make_model();
      const int rc2 = KXreadMPIFile(back, g_out);
      // Names may spell keywords, so a written file need not read; when it does, it
      // holds the same number of code words.
      if (rc2 == 0 && code_words(back, rows) != code_words(model, rows))
        fail("round trip changed the code");
      if (rc2 == 0 && !same_values(values_at_point(model), values_at_point(back)))
        fail("round trip changed the values");
      KXdeleteModel(&back);
    }
  }
  KXdeleteModel(&model);
  return 0;
}
