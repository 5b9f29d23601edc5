// Helpers of the text model writers.
#include "io/text_write.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "io/mps_format.h"
#include "model/model.h"
#include "model/queries.h"
#include "runtime/util.h"

// Turns model numbers into text that parses back to the same value, makes names writable and
// distinct, indexes the matrix by rows and wraps the output stream. Both number functions print
// fixed notation first, parse it again and raise the exponent precision on a mismatch: 1e-20
// strips to "+0." and so ends as "+1e-20". Rewriting can make two names equal ("a b" and "a+b"
// both give "a_b"), so text_unique_names has to run after text_kavor_safe_name.
std::string text_kavor_number(double v) {
  if (std::isinf(v)) v = v > 0 ? 1e30 : -1e30;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%+.16f", v);
  std::string s(buf);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
  }
  // Long digit strings of huge values would crowd the line: those take exponent form.
  if (std::isnan(v) || (s.size() <= 64 && std::strtod(s.c_str(), nullptr) == v)) return s;
  for (int p = 0; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%+.*e", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string text_fixed_number(double v, bool plus) {
  char buf[400];
  std::snprintf(buf, sizeof buf, plus ? "%+f" : "%f", v);
  if (!std::isfinite(v) || std::strtod(buf, nullptr) == v) return buf;
  // Seventeen significant digits identify any finite double, so a match comes by p = 16 at the
  // latest; 1e-7 fails above as "0.000000" and ends here as "1e-07".
  for (int p = 0; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, plus ? "%+.*e" : "%.*e", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string text_kavor_safe_name(std::string name) {
  static const char kDelims[] = " \t\r\n+-<>=!)";
  // Runs before the first-character test, so a leading "-" is already "_" and gets no second one.
  for (char &c : name)
    if (c == '\0' || std::strchr(kDelims, c)) c = '_';
  static const char kStart[] = "\"#$%&(:,;?@_'`{}~";  // a period would start a number
  const char f = name.empty() ? '\0' : name[0];
  const bool letter = (f >= 'A' && f <= 'Z') || (f >= 'a' && f <= 'z');
  // strchr also finds the terminating zero, hence the extra test of f; an empty name becomes "_".
  if (!letter && !(f != '\0' && std::strchr(kStart, f))) name.insert(0, "_");
  return name;
}

// The MPS writers' accessors fall back to a generated name (written into buf) exactly
// when the model has no usable name of its own.
std::string text_column_name(KXmodel m, int j) {
  char buf[MPS_NUMBER_TEXT];
  const char *name = mps_col_name(m, j, buf);
  return name == buf ? std::string() : std::string(name);
}

std::string text_row_name(KXmodel m, int i) {
  char buf[MPS_NUMBER_TEXT];
  const char *name = mps_row_name(m, i, buf);
  return name == buf ? std::string() : std::string(name);
}

void text_unique_names(std::vector<std::string> &names, const std::vector<char> &rewritten,
                       const char *fallbackFormat) {
  // Holds every text present at entry, so a replacement cannot take a name that another entry
  // keeps.
  std::set<std::string> all(names.begin(), names.end()), used;
  std::vector<char> clash(names.size(), 0);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t k = 0; k < names.size(); ++k) {
      const bool late = k < rewritten.size() && rewritten[k];
      if (late != (pass == 1)) continue;
      if (!used.insert(names[k]).second) clash[k] = 1;
    }
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!clash[k]) continue;
    char buf[32];
    std::snprintf(buf, sizeof buf, fallbackFormat, static_cast<int>(k));
    std::string name = buf;
    for (int suffix = 1; all.count(name) || used.count(name); ++suffix)
      name = std::string(buf) + "_" + std::to_string(suffix);
    names[k] = name;
    used.insert(name);
  }
}

void TextRowIndex::build(KXmodel m) {
  const int rows = m->nCons, n = m->nVars;
  start.assign(static_cast<std::size_t>(rows) + 1, 0);
  std::vector<int> count(static_cast<std::size_t>(rows), 0);
  for (int j = 0; j < n; ++j) {
    const int beg = m->paiAcols[j];
    const int len = mdl_col_length(m, j);
    for (int p = beg; p < beg + len; ++p) ++count[m->paiArows[p]];
  }
  for (int i = 0; i < rows; ++i) start[i + 1] = start[i] + count[i];
  col.assign(static_cast<std::size_t>(start[rows]), 0);
  pos.assign(static_cast<std::size_t>(start[rows]), 0);
  // The next free slot of each row, kept apart so that start stays intact: rows with 2 and 1
  // entries give start 0, 2, 3 and fill 0, 2.
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int j = 0; j < n; ++j) {
    const int beg = m->paiAcols[j];
    const int len = mdl_col_length(m, j);
    for (int p = beg; p < beg + len; ++p) {
      const int at = fill[m->paiArows[p]]++;
      col[at] = j;
      pos[at] = p;
    }
  }
}

int TextOutFile::open(const char *name) {
  int rc = 0;
  fp = util_fopen(name, "w", &rc);
  return rc;
}

int TextOutFile::close() {
  // The destructor closes again and drops the result, so a writer must call close() itself to
  // learn of a fault.
  if (!fp) return 0;
  // Flushing first brings out write errors still hidden in the buffer; fclose below runs even
  // after one, so the stream is released.
  const bool bad = std::fflush(fp) != 0 || std::ferror(fp);
  const bool closeFailed = std::fclose(fp) != 0;
  fp = nullptr;
  return bad || closeFailed ? KXERR_COULD_NOT_OPEN_FILE : 0;
}
