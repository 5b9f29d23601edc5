// The binary solution file of the file-based LP method: written at the end of a run,
// read back in part by KXreadSolutionFileLP.
#include "sprint/sprint_solution_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"
#include "sprint/sprint_alloc.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

namespace {

// Little-endian encoding of the file's fields, whatever the host's byte order.
void put_le(unsigned char *out, std::uint64_t v, int bytes) {
  // Byte k takes bits 8k to 8k+7, so the lowest byte goes first: 0x0102 in four bytes becomes 02
  // 01 00 00. A negative int32 must be cast to uint32 by the caller first, as the callers here do.
  for (int k = 0; k < bytes; ++k) out[k] = static_cast<unsigned char>(v >> (8 * k));
}
// Runs from the last byte down, so each shift makes room for the next lower one: 02 01 00 00 gives
// 0x0102 again.
std::uint64_t get_le(const unsigned char *in, int bytes) {
  std::uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | in[k];
  return v;
}
// Copying the bytes keeps the exact bit pattern without breaking the aliasing rules, so a value
// written by write_double comes back unchanged through bits_double.
std::uint64_t double_bits(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  return v;
}
double bits_double(std::uint64_t v) {
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// The buffer limits bytes to 8. A true result only means the stream accepted them; a full disk may
// show up no earlier than fclose.
bool write_bytes(std::FILE *f, std::uint64_t v, int bytes) {
  unsigned char b[8];
  put_le(b, v, bytes);
  return std::fwrite(b, 1, bytes, f) == static_cast<std::size_t>(bytes);
}
bool write_double(std::FILE *f, double d) { return write_bytes(f, double_bits(d), 8); }

bool read_bytes(std::FILE *f, int bytes, std::uint64_t *v) {
  unsigned char b[8];
  if (std::fread(b, 1, bytes, f) != static_cast<std::size_t>(bytes)) return false;
  *v = get_le(b, bytes);
  return true;
}
// Narrowing to uint32 and then to int32 restores the sign: FF FF FF FF reads as -1, not
// 4294967295.
bool read_int32(std::FILE *f, int *v) {
  std::uint64_t u;
  if (!read_bytes(f, 4, &u)) return false;
  *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
  return true;
}
bool read_int64(std::FILE *f, std::int64_t *v) {
  std::uint64_t u;
  if (!read_bytes(f, 8, &u)) return false;
  *v = static_cast<std::int64_t>(u);
  return true;
}
bool read_double(std::FILE *f, double *v) {
  std::uint64_t u;
  if (!read_bytes(f, 8, &u)) return false;
  *v = bits_double(u);
  return true;
}

// Reads n doubles into out (or skips them when out is null).
bool read_doubles(std::FILE *f, std::int64_t n, double *out) {
  if (!out) return fseeko(f, static_cast<off_t>(n) * 8, SEEK_CUR) == 0;
  // Values are stored as they arrive, so after a short read the front of out is already
  // overwritten although the result is false.
  for (std::int64_t k = 0; k < n; ++k)
    if (!read_double(f, &out[k])) return false;
  return true;
}

}  // namespace

int sprint_solution_create(SprintSolution **record) {
  *record = nullptr;
  return sprint_calloc_record(record);
}

void sprint_solution_free(SprintSolution **record) {
  if (!record || !*record) return;
  // The arrays go first, because their addresses are held only in the record.
  mem_free(&(*record)->primal);
  mem_free(&(*record)->dual);
  mem_free(&(*record)->columnMap);
  mem_free(record);
}

int sprint_write_solution(const char *path, int leading, std::int64_t n, const SprintSolution *s) {
  int openRc = 0;
  std::FILE *f = util_fopen(path, "wb+", &openRc);
  if (!f) return openRc;
  bool ok = write_bytes(f, static_cast<std::uint32_t>(leading), 4) &&
            write_bytes(f, static_cast<std::uint32_t>(s->status), 4);
  // An infeasible run has no point to store, so its file is just the two int32 fields, 8 bytes.
  // The reader must stop at the same place.
  if (ok && s->status != KX_STATUS_INFEASIBLE) {
    ok = write_double(f, s->objective) && write_bytes(f, static_cast<std::uint32_t>(s->rowCount), 4) &&
         write_bytes(f, static_cast<std::uint64_t>(n), 8) &&
         write_bytes(f, static_cast<std::uint32_t>(s->columnCount - s->artificialCount), 4) &&
         write_bytes(f, static_cast<std::uint32_t>(s->passes), 4) && write_double(f, s->seconds);
    // One merge over the column map: structural entries ascend by MPS index.
    int k = s->artificialCount;
    // k moves only on a match, so the map must ascend from artificialCount on. With
    // artificialCount 2, columnMap {0, 1, 1, 3} and n = 4, the values written are 0, primal[2], 0,
    // primal[3]: columns outside the working set get 0.
    for (std::int64_t j = 0; ok && j < n; ++j) {
      double v = 0.0;
      if (k < s->columnCount && s->columnMap[k] == j) v = s->primal[k++];
      ok = write_double(f, v);
    }
    for (int i = 0; ok && i < s->rowCount; ++i) ok = write_double(f, s->dual[i]);
  }
  // fclose flushes what is still buffered, so its failure counts as a short write even when the
  // earlier calls succeeded. It runs on every path, whatever ok says.
  if (std::fclose(f) != 0) ok = false;
  return ok ? 0 : KXERR_COULD_NOT_WRITE_BINARY_SOLUTION_FILE;
}

int sprint_remove_old_solution(const char *path, const char *inputPath) {
  struct stat st, in;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // A solution path that names the input file itself keeps it: the run read its model
  // from there, and removing the host's model is no way to withdraw an answer.
  if (inputPath && stat(inputPath, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino)
    return 0;
  // When the removal fails, the path is looked at again: a file that has vanished in the meantime
  // counts as removed, and only a regular file still there is an error.
  if (std::remove(path) == 0) return 0;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? KXERR_COULD_NOT_OPEN_FILE : 0;
}

KXAPI int KXreadSolutionFileLP(const char *pszSolFile, int, int64_t jFirst, int64_t jLast,
                               int *pnStatus, double *pdObjval, int *pnCons, int64_t *pnVars,
                               int *pnStructural, int *pnPasses, double *pdSeconds,
                               double *padPrimal, double *padDual) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pszSolFile) return KXERR_ILLEGAL_NULL_POINTER;
  int openRc = 0;
  std::FILE *f = util_fopen(pszSolFile, "rb", &openRc);
  if (!f) return openRc;
  const int bad = KXERR_COULD_NOT_READ_BINARY_SOLUTION_FILE;
  int rc = 0;
  int leading = 0, status = 0, m = 0, structural = 0, passes = 0;
  std::int64_t n = 0, size = -1;
  double objective = 0.0, seconds = 0.0;
  if (!read_int32(f, &leading) || leading != 0 || !read_int32(f, &status)) rc = bad;
  // The file ends after the status here, so this returns before the size check. Only *pnStatus is
  // set; the other outputs keep what the caller had in them.
  if (!rc && status == KX_STATUS_INFEASIBLE) {
    if (pnStatus) *pnStatus = status;
    std::fclose(f);
    return 0;
  }
  if (!rc && !(read_double(f, &objective) && read_int32(f, &m) && read_int64(f, &n) &&
               read_int32(f, &structural) && read_int32(f, &passes) && read_double(f, &seconds)))
    rc = bad;
  // The stored counts must describe this very file.
  if (!rc && fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
  // The bound on n comes before the product, so 8 * (n + m) cannot overflow. With n = 3 and m = 2
  // the file must be exactly 44 + 40 = 84 bytes; a truncated or extended file is refused.
  if (!rc && (m < 0 || n < 0 || structural < 0 || structural > n ||
              n > (INT64_MAX - SPRINT_HEADER_BYTES) / 8 - m ||
              size != SPRINT_HEADER_BYTES + 8 * (n + m)))
    rc = bad;
  // jLast is inclusive and an empty range is refused. The range matters only when primal values
  // are asked for.
  if (!rc && padPrimal && (jFirst < 0 || jFirst > jLast || jLast >= n)) rc = bad;
  if (!rc && padPrimal) {
    if (fseeko(f, static_cast<off_t>(SPRINT_HEADER_BYTES + 8 * jFirst), SEEK_SET) != 0 ||
        !read_doubles(f, jLast - jFirst + 1, padPrimal))
      rc = bad;
  }
  // The duals follow all n primal values, whatever range was read above: with n = 3 they start at
  // byte 44 + 24 = 68.
  if (!rc && padDual) {
    if (fseeko(f, static_cast<off_t>(SPRINT_HEADER_BYTES + 8 * n), SEEK_SET) != 0 ||
        !read_doubles(f, m, padDual))
      rc = bad;
  }
  std::fclose(f);
  if (rc) return rc;
  // The scalar outputs are set only once everything has been read, so an error leaves them
  // untouched. Each may be null.
  if (pnStatus) *pnStatus = status;
  if (pdObjval) *pdObjval = objective;
  if (pnCons) *pnCons = m;
  if (pnVars) *pnVars = n;
  if (pnStructural) *pnStructural = structural;
  if (pnPasses) *pnPasses = passes;
  if (pdSeconds) *pdSeconds = seconds;
  return 0;
}
