// Fuzz target of the LP-format and KAVOR-format readers and the KAVOR writer.
//
// The first byte chooses the reader (bit 0: LP format, else KAVOR format); the rest is
// the text, read from memory.  Checked for every input: the read ends with a code and
// never harms memory; a failed read leaves the model without data and records a line
// no larger than the number of lines; the model then takes a valid text; a model that
// was read is written in the KAVOR format and reads back with the same dimensions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_out[128];
const char kValid[] = "min x\nst\nx >= 1\nend\n";

void fail(const char *what) {
  std::fprintf(stderr, "text_fuzz: %s\n", what);
  std::abort();
}

int dims(KXmodel m, int *n, int *rows, int *nnz) {
  return KXgetDimensions(m, n, rows, nullptr, nnz, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
}

// Entries of the matrix whose value is not 0 (a row may keep a column whose
// coefficients summed to 0; the written file then holds a 0 term, which reads back as
// no entry).
int nonzero_entries(KXmodel m, int n, int rows, int nnz) {
  std::vector<double> c(n + 1), b(rows + 1), a(nnz + 1), l(n + 1), u(n + 1);
  std::vector<char> t(rows + 1);
  std::vector<int> starts(n + 1), idx(nnz + 1);
  int sense = 0;
  double k = 0;
  if (KXgetLPData(m, &sense, &k, c.data(), b.data(), t.data(), starts.data(), nullptr, a.data(),
                  idx.data(), l.data(), u.data()) != 0)
    fail("no LP data");
  int count = 0;
  for (int p = 0; p < nnz; ++p) count += a[p] != 0.0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_out, sizeof g_out, "kavor_text_fuzz", ".kmf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool lpFormat = data[0] & 1;
  // A copy of exactly the text, so that reading past it is caught.
  const std::size_t len = size - 1;
  char *text = static_cast<char *>(std::malloc(len ? len : 1));
  if (!text) return 0;
  if (len) std::memcpy(text, data + 1, len);
  int err = 0;
  KXmodel model = KXcreateModel(g_env, &err);
  if (!model) fail("no model");
  const int rc = lpFormat ? KXreadLPStream(model, text, static_cast<int>(len))
                          : KXreadKAVORStream(model, text, static_cast<int>(len));
  std::size_t lines = 0;
  for (std::size_t k = 0; k < len; ++k) lines += text[k] == '\n';
  std::free(text);
  int line = -1;
  char msg[300];
  KXgetFileError(model, &line, msg);
  int n = 0, m = 0, nnz = 0;
  if (rc != 0) {
    if (rc != KXERR_ERROR_IN_INPUT && rc != KXERR_ERROR_IN_MPS_FILE && rc != KXERR_NOT_ENOUGH_MEMORY)
      fail("unexpected code");
    if (line < 0 || static_cast<std::size_t>(line) > lines + 1) fail("error line out of range");
    if (dims(model, &n, &m, &nnz) != KXERR_INFORMATION_NOT_AVAILABLE) fail("failed read left data");
    if (KXreadKAVORStream(model, kValid, static_cast<int>(sizeof kValid - 1)) != 0)
      fail("valid read after a failed one");
  } else {
    if (line != 0 || msg[0]) fail("error recorded after a successful read");
    if (dims(model, &n, &m, &nnz) != 0) fail("no dimensions after a read");
    if (KXwriteKAVORFile(model, g_out) != 0) fail("write failed");
    KXmodel back = KXcreateModel(g_env, &err);
    const int rc2 = KXreadKAVORFile(back, g_out);
    // A name close to the line length of the input can make a written line longer than
    // a line may be; any other failure is a fault of the writer or the reader.
    if (rc2 != 0 && !(rc2 == KXERR_ERROR_IN_MPS_FILE && has_long_line(g_out)))
      fail("written file does not read back");
    int n2 = 0, m2 = 0, nnz2 = 0;
    dims(back, &n2, &m2, &nnz2);
    if (rc2 == 0 && (n != n2 || m != m2 ||
                     nonzero_entries(model, n, m, nnz) != nonzero_entries(back, n2, m2, nnz2)))
      fail("round trip changed the dimensions");
    KXdeleteModel(&back);
  }
  KXdeleteModel(&model);
  return 0;
}
