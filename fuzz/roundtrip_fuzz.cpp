// Fuzz target of the write-and-read-back round trip of the model files.
//
// The first byte chooses the reader (bits 0-1: free MPS, fixed MPS, LP format, KAVOR
// format) and the writer (bit 2: KAVOR format, else bit 3: fixed MPS, else free MPS);
// the rest is the file.  For every input the reader accepts, the written file must read
// back into the same model: dimensions, objective sense and constant, costs, right-hand
// sides, row types, bounds, column types and every matrix entry, bit for bit from the
// free MPS and KAVOR writers (both promise numbers that read back exactly) and to the
// digits a 12-character field holds from the fixed MPS writer (1e30 and beyond stand
// for infinity); through the MPS forms also the quadratic terms, semicontinuous columns, sets and
// names.  Things the files are meant to change are not faults: the MPS file is written
// with its OBJSENSE section, so that a maximising model keeps its sense; a ranged row
// is an equality with a slack column once read, and reads back as that; a kind of
// names that cannot all be written is written with generated names; blanks around a
// name (a fixed-form field is read whole) are not written in the free form; and an integer
// column with bounds 0 and 1 is binary.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kavor.h"

namespace {

KXenv g_env = nullptr;
char g_in[128], g_out[128];

void fail(const char *what) {
  std::fprintf(stderr, "roundtrip_fuzz: %s\n", what);
  std::abort();
}

// Infinite-valued entries compare as one value, whatever their text was.
double canon(double v) {
  if (v >= 1e30) return HUGE_VAL;
  if (v <= -1e30) return -HUGE_VAL;
  return v;
}

using Entry = std::tuple<int, int, double>;

struct Snapshot {
  int n = 0, m = 0, sense = 0, qnnz = 0;
  double constant = 0;
  std::vector<double> c, b, l, u;
  std::vector<char> rowType, colType;
  std::vector<Entry> a, q;
  std::vector<std::string> colNames, rowNames;
  int nSets = 0, nSetEntries = 0, nSemi = 0;
  std::vector<int> setCard, setBeg, setVars, semiVars;
  std::vector<char> setType;
  std::vector<double> semiLo, semiHi;
};

// The column and row names, without blanks around them.
void take_names(KXmodel model, int longest, Snapshot *s) {
  std::vector<char> name(static_cast<std::size_t>(longest) + 300);
  const auto trimmed = [&name]() {
    std::string t(name.data());
    const std::size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
  };
  for (int j = 0; j < s->n; ++j) {
    name[0] = '\0';
    KXgetVariableNamej(model, j, name.data());
    s->colNames.push_back(trimmed());
  }
  for (int i = 0; i < s->m; ++i) {
    name[0] = '\0';
    KXgetConstraintNamei(model, i, name.data());
    s->rowNames.push_back(trimmed());
  }
}

bool take(KXmodel model, bool full, Snapshot *s) {
  int nnz = 0, qnnz = 0, nameLen = 0, rowNameLen = 0;
  if (KXgetDimensions(model, &s->n, &s->m, nullptr, &nnz, &qnnz, nullptr, nullptr, nullptr,
                      &nameLen, &rowNameLen, nullptr) != 0)
    return false;
  const std::size_t n = static_cast<std::size_t>(s->n), m = static_cast<std::size_t>(s->m);
  s->c.assign(n + 1, 0);
  s->l.assign(n + 1, 0);
  s->u.assign(n + 1, 0);
  s->b.assign(m + 1, 0);
  s->rowType.assign(m + 1, 0);
  s->colType.assign(n + 1, 0);
  std::vector<int> starts(n + 1), lens(n + 1), rows(static_cast<std::size_t>(nnz) + 1);
  std::vector<double> vals(static_cast<std::size_t>(nnz) + 1);
  if (KXgetLPData(model, &s->sense, &s->constant, s->c.data(), s->b.data(), s->rowType.data(),
                  starts.data(), lens.data(), vals.data(), rows.data(), s->l.data(),
                  s->u.data()) != 0)
    fail("no LP data after a read");
  if (KXgetVarType(model, s->colType.data()) != 0) s->colType.assign(n + 1, 'C');
  for (std::size_t j = 0; j < n; ++j) {
    if (s->colType[j] == 'I' && s->l[j] == 0.0 && s->u[j] == 1.0) s->colType[j] = 'B';
    s->c[j] = canon(s->c[j]);
    s->l[j] = canon(s->l[j]);
    s->u[j] = canon(s->u[j]);
    for (int p = starts[j]; p < starts[j] + lens[j]; ++p)
      if (vals[static_cast<std::size_t>(p)] != 0.0)
        s->a.emplace_back(static_cast<int>(j), rows[static_cast<std::size_t>(p)],
                          vals[static_cast<std::size_t>(p)]);
  }
  for (std::size_t i = 0; i < m; ++i) s->b[i] = canon(s->b[i]);
  std::sort(s->a.begin(), s->a.end());
  take_names(model, std::max(nameLen, rowNameLen), s);
  if (!full) return true;

  s->qnnz = qnnz;
  if (qnnz > 0) {
    const std::size_t qs = static_cast<std::size_t>(qnnz);
    std::vector<int> qr(qs), q1(qs), q2(qs);
    std::vector<double> qv(qs);
    if (KXgetQCData(model, qr.data(), q1.data(), q2.data(), qv.data()) != 0)
      fail("no quadratic data");
    for (std::size_t k = 0; k < qs; ++k) {
      // A term (j, k) and its mirror (k, j) are one entry of a symmetric matrix.
      const int lo = std::min(q1[k], q2[k]), hi = std::max(q1[k], q2[k]);
      if (qv[k] != 0.0) s->q.emplace_back(qr[k] * (s->n + 1) + lo, hi, qv[k]);
    }
    std::sort(s->q.begin(), s->q.end());
  }
  if (KXgetSETSData(model, &s->nSets, &s->nSetEntries, nullptr, nullptr, nullptr, nullptr,
                    nullptr) == 0 &&
      s->nSets > 0) {
    const std::size_t k = static_cast<std::size_t>(s->nSets);
    s->setType.assign(k, 0);
    s->setCard.assign(k, 0);
    s->setBeg.assign(k + 1, 0);
    s->setVars.assign(static_cast<std::size_t>(s->nSetEntries) + 1, 0);
    int nSets = 0, nEntries = 0;
    if (KXgetSETSData(model, &nSets, &nEntries, s->setType.data(), s->setCard.data(), nullptr,
                      s->setBeg.data(), s->setVars.data()) != 0)
      fail("no set data");
  }
  if (KXgetSemiContData(model, &s->nSemi, nullptr, nullptr, nullptr) == 0 && s->nSemi > 0) {
    const std::size_t k = static_cast<std::size_t>(s->nSemi);
    s->semiVars.assign(k, 0);
    s->semiLo.assign(k, 0);
    s->semiHi.assign(k, 0);
    int count = 0;
    if (KXgetSemiContData(model, &count, s->semiVars.data(), s->semiLo.data(),
                          s->semiHi.data()) != 0)
      fail("no semicontinuous data");
    for (std::size_t j = 0; j < k; ++j) {
      s->semiLo[j] = canon(s->semiLo[j]);
      s->semiHi[j] = canon(s->semiHi[j]);
    }
  }
  return true;
}

// True when the names are the writer's generated ones, fmt with the index.
bool generated(const std::vector<std::string> &names, const char *fmt) {
  char want[32];
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::snprintf(want, sizeof want, fmt, static_cast<int>(k));
    if (names[k] != want) return false;
  }
  return true;
}

// True when every name is one the KAVOR format reads back as written: a letter or
// underscore first, then letters, digits and underscores.
bool plain(const std::vector<std::string> &names) {
  for (const std::string &t : names) {
    if (t.empty() || t.size() > 255 || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_'))
      return false;
    for (char ch : t)
      if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_')) return false;
  }
  return true;
}

// Relative tolerance of numbers; 0 asks for the same double.
double g_tol = 0.0;
// Whether the model was read from the fixed MPS form.
bool g_fixedNames = false;

bool same(double x, double y) {
  if (x == y) return true;
  return std::isfinite(x) && std::isfinite(y) &&
         std::fabs(x - y) <= g_tol * std::max(std::fabs(x), std::fabs(y));
}

bool same(const std::vector<double> &x, const std::vector<double> &y) {
  if (x.size() != y.size()) return false;
  for (std::size_t k = 0; k < x.size(); ++k)
    if (!same(x[k], y[k])) return false;
  return true;
}

bool same(const std::vector<Entry> &x, const std::vector<Entry> &y) {
  if (x.size() != y.size()) return false;
  for (std::size_t k = 0; k < x.size(); ++k)
    if (std::get<0>(x[k]) != std::get<0>(y[k]) || std::get<1>(x[k]) != std::get<1>(y[k]) ||
        !same(std::get<2>(x[k]), std::get<2>(y[k])))
      return false;
  return true;
}

void compare(const Snapshot &x, const Snapshot &y, bool full) {
  if (x.n != y.n || x.m != y.m) fail("dimensions differ");
  if (x.sense != y.sense) fail("objective sense differs");
  if (!same(x.constant, y.constant)) fail("objective constant differs");
  if (!same(x.c, y.c)) fail("costs differ");
  if (!same(x.b, y.b)) fail("right-hand sides differ");
  if (x.rowType != y.rowType) fail("row types differ");
  if (!same(x.l, y.l) || !same(x.u, y.u)) fail("bounds differ");
  if (x.colType != y.colType) fail("column types differ");
  if (!same(x.a, y.a)) fail("matrix entries differ");
  if (!full) {
    // The KAVOR format carries the names.  A fixed-form name keeps the blanks of its
    // field, which the KAVOR writer turns into underscores.
    if (!g_fixedNames && ((plain(x.colNames) && x.colNames != y.colNames) ||
                          (plain(x.rowNames) && x.rowNames != y.rowNames)))
      fail("names differ");
    return;
  }
  if (!same(x.q, y.q)) fail("quadratic terms differ");
  if (x.nSets != y.nSets || x.setType != y.setType || x.setCard != y.setCard ||
      x.setBeg != y.setBeg || x.setVars != y.setVars)
    fail("sets differ");
  if (x.nSemi != y.nSemi || x.semiVars != y.semiVars ||
      !same(x.semiLo, y.semiLo) || !same(x.semiHi, y.semiHi))
    fail("semicontinuous columns differ");
  if ((x.colNames != y.colNames && !generated(y.colNames, "C%07d")) ||
      (x.rowNames != y.rowNames && !generated(y.rowNames, "R%07d")))
    fail("names differ");
}

// Reads the file at path with reader 0-3 into a fresh model (null when it fails).
KXmodel read_with(int reader, const char *path) {
  int err = 0;
  KXmodel m = KXcreateModel(g_env, &err);
  if (!m) fail("no model");
  int rc = 0;
  switch (reader) {
    case 0: rc = KXreadMPSFile(m, path, 0); break;
    case 1: rc = KXreadMPSFile(m, path, 1); break;
    case 2: rc = KXreadLPFile(m, path); break;
    default: rc = KXreadKAVORFile(m, path); break;
  }
  if (rc != 0) KXdeleteModel(&m);
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = fuzz_make_env();
  if (!g_env) fail("no environment");
  fuzz_scratch_path(g_in, sizeof g_in, "kavor_rt_fuzz", ".in");
  fuzz_scratch_path(g_out, sizeof g_out, "kavor_rt_fuzz", ".out");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const int reader = data[0] & 3;
  const bool toMps = (data[0] & 4) == 0;
  const bool fixed = toMps && (data[0] & 8) != 0;
  g_tol = fixed ? 1e-4 : 0.0;
  g_fixedNames = reader == 1;
  std::FILE *fp = std::fopen(g_in, "wb");
  if (!fp) fail("cannot write input");
  if (size > 1) std::fwrite(data + 1, 1, size - 1, fp);
  std::fclose(fp);

  KXmodel model = read_with(reader, g_in);
  if (!model) return 0;
  Snapshot first;
  take(model, toMps, &first);
  int coneMembers = 0;
  KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, &coneMembers, nullptr,
                  nullptr, nullptr, nullptr, nullptr);
  if (KXsetModelIntParameter(model, KX_IPARAM_MPS_OBJ_WRITESTYLE, 1) != 0) fail("write style");
  const int wrc =
      toMps ? KXwriteMPSFile(model, g_out, fixed ? 1 : 0) : KXwriteKAVORFile(model, g_out);
  KXdeleteModel(&model);
  // A model with cone members or NaN numbers may be refused by a writer.
  if (wrc != 0) return 0;
  // A fixed-form file with cones reads in the free form, the form of cone sections.
  KXmodel back = read_with(fixed && coneMembers == 0 ? 1 : toMps ? 0 : 3, g_out);
  if (!back) {
    if (!toMps && has_long_line(g_out)) return 0;
    fail("written file does not read back");
  }
  Snapshot second;
  take(back, toMps, &second);
  KXdeleteModel(&back);
  compare(first, second, toMps);
  return 0;
}
