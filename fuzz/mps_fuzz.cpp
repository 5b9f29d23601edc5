// Fuzz target of the MPS reader and writer.
//
// The first byte chooses the format (bits 0-1), the objective ordinal (bit 2) and
// whether free rows are kept (bit 3); the rest is the file.  Checked for every input:
// the read ends with a code and never harms memory; a failed read leaves the model
// without data; a successful one can be written in both forms, and a model read from
// the free form reads back from its own free-form file with the same dimensions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_in[128], g_free[128], g_fixed[128], g_valid[128];

struct Dims {
  int n = -1, m = -1, cones = -1, nnz = -1, qc = -1, conennz = -1;
  bool operator==(const Dims &o) const {
    return n == o.n && m == o.m && cones == o.cones && nnz == o.nnz && qc == o.qc &&
           conennz == o.conennz;
  }
};

int dims(KXmodel m, Dims *d) {
  return KXgetDimensions(m, &d->n, &d->m, &d->cones, &d->nnz, &d->qc, &d->conennz, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
}

void fail(const char *what) {
  std::fprintf(stderr, "mps_fuzz: %s\n", what);
  std::abort();
}

// A row named like the marker word cannot hold entries in any MPS file.
bool has_marker_row(KXmodel m, int rows) {
  char name[300];
  for (int i = 0; i < rows; ++i)
    if (KXgetConstraintNamei(m, i, name) == 0 && std::strcmp(name, "'MARKER'") == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_in, sizeof g_in, "kavor_fuzz", ".mps");
  fuzz_scratch_path(g_free, sizeof g_free, "kavor_fuzz", "_free.mps");
  fuzz_scratch_path(g_fixed, sizeof g_fixed, "kavor_fuzz", "_fixed.mps");
  fuzz_scratch_path(g_valid, sizeof g_valid, "kavor_fuzz", "_valid.mps");
  std::FILE *fp = std::fopen(g_valid, "w");
  if (!fp) fail("cannot write the valid file");
  std::fputs("NAME T\nROWS\n N obj\n L r1\nCOLUMNS\n x obj 1 r1 2\nRHS\n rhs r1 4\nENDATA\n", fp);
  std::fclose(fp);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  const int format = data[0] & 3;
  const int ordinal = (data[0] >> 2) & 1;
  const int keepFree = (data[0] >> 3) & 1;
  std::FILE *fp = std::fopen(g_in, "wb");
  if (!fp) fail("cannot write input");
  if (size > 1) std::fwrite(data + 1, 1, size - 1, fp);
  std::fclose(fp);

  int err = 0;
  KXmodel model = KXcreateModel(g_env, &err);
  if (!model) fail("no model");
  const int rc = KXreadMPSFileFR(model, g_in, format, ordinal, keepFree);
  int line = 0;
  char text[300];
  KXgetFileError(model, &line, text);
  if (std::strlen(text) > 255) fail("file-error text too long");
  Dims d;
  if (rc != 0) {
    if (dims(model, &d) != KXERR_INFORMATION_NOT_AVAILABLE) fail("failed read left data");
    // The same model takes a valid file afterwards.
    if (KXreadMPSFile(model, g_valid, 0) != 0) fail("valid read after a failed one");
  } else {
    if (dims(model, &d) != 0) fail("no dimensions after a read");
    // The fixed form holds no cones: the writer refuses a model with cone members.
    const int fixedRc = KXwriteMPSFile(model, g_fixed, 1);
    if (fixedRc != 0 && !(fixedRc == KXERR_FEATURE_NOT_YET_SUPPORTED && d.conennz > 0))
      fail("fixed write failed");
    if (KXwriteMPSFile(model, g_free, 0) != 0) fail("free write failed");
    KXmodel back = KXcreateModel(g_env, &err);
    const int rc2 = KXreadMPSFileFR(back, g_free, 0, 0, keepFree);
    if (rc2 != 0 && rc2 != KXERR_ERROR_IN_MPS_FILE) fail("re-read failed oddly");
    if (rc2 == 0 && (format == 0 || format == 2) && !has_marker_row(model, d.m)) {
      Dims e;
      dims(back, &e);
      if (!(d == e)) fail("free round trip changed the dimensions");
    }
    KXdeleteModel(&back);
  }
  KXdeleteModel(&model);
  return 0;
}
