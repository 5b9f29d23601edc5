// Labels, number texts, the row-wise view of the matrix and the file names of the
// IIS report writers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "iis/iis_report.h"
#include "model/model.h"

namespace {

// These helpers turn model data into text and lookups for the report writers. Labels come from the
// stored names or are generated from the index, and a separate cleanup step replaces characters
// that the reports avoid. Numbers are formatted either trimmed or so that they read back
// unchanged. The row view transposes the column-wise matrix in two passes, first counting and then
// filling.
bool special(char c) { return c == '#' || c == '+' || c == '-' || c == '.' || c == '[' || c == ']'; }

const char *stored_name(const int *offsets, const char *names, int count, int k) {
  if (!offsets || !names || k < 0 || k >= count) return nullptr;
  const char *s = names + offsets[k];
  // An empty stored name counts as no name, so the caller falls back to the generated label.
  return s[0] ? s : nullptr;
}

std::string generated(char prefix, int k) {
  char buf[32];
  // Index 12 with prefix 'R' gives "R0000012"; larger indexes simply take more digits.
  std::snprintf(buf, sizeof buf, "%c%07d", prefix, k);
  return buf;
}

}  // namespace

int iis_sanitize_name(char *label, int size) {
  if (!label || size <= 0) return 0;
  const size_t len = strnlen(label, static_cast<size_t>(size));
  for (size_t k = 0; k < len; ++k)
    if (special(label[k])) label[k] = '_';
  if (len == 0 || label[0] < '0' || label[0] > '9') return 1;
  // The 'V' and the terminating zero need two bytes beyond the text: "1ab" fits in 5 bytes but not
  // in 4.
  if (len + 2 > static_cast<size_t>(size)) return 0;
  // The regions overlap, hence memmove; len + 1 carries the terminating zero along.
  std::memmove(label + 1, label, len + 1);
  label[0] = 'V';
  return 1;
}

void iis_sanitize_label(std::string *label) {
  for (char &c : *label)
    if (special(c)) c = '_';
  if (!label->empty() && (*label)[0] >= '0' && (*label)[0] <= '9') label->insert(0, 1, 'V');
}

std::string iis_row_label(KXmodel model, int i) {
  const char *s = stored_name(model->paiConNameOfs, model->pachConNames, model->nCons, i);
  return s ? std::string(s) : generated('R', i);
}

std::string iis_col_label(KXmodel model, int j) {
  const char *s = stored_name(model->paiVarNameOfs, model->pachVarNames, model->nVars, j);
  return s ? std::string(s) : generated('C', j);
}

std::string iis_trimmed_number(double v) {
  // The largest finite double takes 309 digits before the point, so 400 bytes hold any value.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.16f", v);
  std::string s(buf);
  const size_t point = s.find('.');
  // Infinities and NaN print without a point and stay as they are.
  if (point != std::string::npos) {
    size_t end = s.size();
    while (end > point + 1 && s[end - 1] == '0') --end;
    s.resize(end);
  }
  return s;
}

std::string iis_report_number(double v, bool sign) {
  char buf[400];
  std::snprintf(buf, sizeof buf, sign ? "%+f" : "%f", v);
  // 0.5 reads back from "0.500000" and keeps that form; 1.0 / 3 does not and gets 17 significant
  // digits, enough to restore any double.
  if (!std::isfinite(v) || std::strtod(buf, nullptr) == v) return buf;
  std::snprintf(buf, sizeof buf, sign ? "%+.17g" : "%.17g", v);
  return buf;
}

int iis_row_view(KXmodel model, IisRowView *view) {
  int n = 0, m = 0, nnz = 0;
  int rc = KXgetDimensions(model, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  std::vector<int> begin(static_cast<size_t>(n) + 1), len(static_cast<size_t>(n) + 1),
      rows(static_cast<size_t>(nnz) + 1);
  std::vector<double> vals(static_cast<size_t>(nnz) + 1);
  rc = KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, begin.data(), len.data(),
                   vals.data(), rows.data(), nullptr, nullptr);
  if (rc) return rc;
  // Counts go one slot further on, so that the running sum turns them into row starts: rows with
  // 2, 0 and 3 entries give 0, 2, 2, 5.
  view->start.assign(static_cast<size_t>(m) + 1, 0);
  for (int j = 0; j < n; ++j)
    for (int p = begin[j]; p < begin[j] + len[j]; ++p)
      if (rows[p] >= 0 && rows[p] < m) ++view->start[rows[p] + 1];
  for (int i = 0; i < m; ++i) view->start[i + 1] += view->start[i];
  view->col.assign(static_cast<size_t>(view->start[m]), 0);
  view->coef.assign(static_cast<size_t>(view->start[m]), 0.0);
  // One write position per row, starting at the row's first slot. Since the columns are visited in
  // ascending order, each row's entries come out sorted by column.
  std::vector<int> fill(view->start.begin(), view->start.end() - 1);
  for (int j = 0; j < n; ++j)
    for (int p = begin[j]; p < begin[j] + len[j]; ++p) {
      const int i = rows[p];
      // The counting pass skipped the same entries; both tests must agree or the positions would
      // run past their row.
      if (i < 0 || i >= m) continue;
      view->col[fill[i]] = j;
      view->coef[fill[i]] = vals[p];
      ++fill[i];
    }
  return 0;
}

int iis_model_file_name(const char *name, const char *ext, char *out, int size) {
  const char *dot = std::strrchr(name, '.');
  const size_t stem = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  const size_t extLen = std::strlen(ext);
  // "model.lp" with ".mps" needs 5 + 4 + 1 = 10 bytes including the zero.
  if (stem + extLen + 1 > static_cast<size_t>(size)) return KXERR_COULD_NOT_OPEN_FILE;
  std::memcpy(out, name, stem);
  std::memcpy(out + stem, ext, extLen + 1);
  return 0;
}
