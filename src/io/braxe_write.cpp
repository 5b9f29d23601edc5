// BRAXE model writer: KXwriteBRAXEFile writes the linear and quadratic part of a model
// as BRAXE model text (objective, rows, bounds, integer types).
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "io/text_write.h"
#include "model/model.h"
#include "runtime/c_locale.h"

namespace {

// Writes a loaded model as text in one forward pass: objective, rows, bounds, then integer
// markers. write_body settles the column names and row labels first, because later sections repeat
// them and must spell them identically. Braxe carries the model, the stream and those column
// names, while quadratic terms go through braxe_write_quadratic_block for the objective and rows
// alike. KXwriteBRAXEFile checks the model, opens the file, turns exceptions into error codes and
// closes the file.
struct Braxe {
  KXmodel m;
  std::FILE *fp;
  std::vector<std::string> col;  // written column names

  // The pointer refers into col, so it may be used only while the names no longer change.
  const char *name(int j) const { return col[j].c_str(); }
};

// The block of quadratic terms of row `row` (-1 the objective), or -1.
int block_of(KXmodel m, int row) {
  // Row -1 asks for the objective, whereas a result of -1 means no block. Block 0 is valid, so
  // callers test for >= 0.
  if (m->nQCnnz <= 0 || !m->paiQCBlockRow) return -1;
  for (int b = 0; b < m->nQCRows; ++b)
    if (m->paiQCBlockRow[b] == row) return b;
  return -1;
}

}  // namespace

// Writes one block of quadratic terms: 0.5 times the bracket of the full symmetric
// form (off-diagonal terms doubled).
int braxe_write_quadratic_block(KXmodel m, int block, const std::vector<std::string> &names,
                                std::FILE *fp) {
  std::fprintf(fp, "   %s * %s\n", text_fixed_number(0.5, true).c_str(), "(");
  const int beg = m->paiQCBlockBeg[block];
  for (int p = beg; p < beg + m->panQCBlockLen[block]; ++p) {
    const int a = m->paiQCcols1[p], b = m->paiQCcols2[p];
    // Equal names mean the same column, which relies on the names being distinct. A stored 4 on
    // x*x is written as 4 and counts as 2 after the factor 0.5; a stored 3 on x*y is written as 6
    // and counts as 3.
    const double v = names[a] == names[b] ? m->padQCcoef[p] : 2.0 * m->padQCcoef[p];
    std::fprintf(fp, "   %s * %s *%s\n", text_fixed_number(v, true).c_str(), names[a].c_str(),
                 names[b].c_str());
  }
  std::fprintf(fp, "  %s ", ")");
  return 0;
}

namespace {

int write_body(Braxe &w) {
  KXmodel m = w.m;
  std::FILE *fp = w.fp;
  const int n = m->nVars, rows = m->nCons;
  TextRowIndex idx;
  // The matrix is stored by column. Entries start[i] to start[i + 1] - 1 of the index belong to
  // row i, with pos leading to the coefficient and col to its column.
  idx.build(m);

  // Column names: the first 9 characters with blanks as "_", kept distinct.
  w.col.resize(static_cast<std::size_t>(n));
  std::vector<char> rewritten(static_cast<std::size_t>(n), 0);
  char buf[32];
  for (int j = 0; j < n; ++j) {
    std::string s = text_column_name(m, j);
    if (s.empty()) {
      std::snprintf(buf, sizeof buf, "C%07d", j);
      s = buf;
    } else {
      s = s.substr(0, 9);
      std::replace(s.begin(), s.end(), ' ', '_');
    }
    // A generated name also counts as rewritten, since the model's own name is empty.
    rewritten[j] = s != text_column_name(m, j);
    w.col[j] = s;
  }
  // Cutting can make names collide: "unit cost A" and "unit cost B" both become "unit_cost".
  text_unique_names(w.col, rewritten, "C%07d");
  std::vector<std::string> rowLabel(static_cast<std::size_t>(rows));
  std::vector<char> named(static_cast<std::size_t>(rows), 0), rowRewritten(named);
  for (int i = 0; i < rows; ++i) {
    std::string s = text_row_name(m, i);
    // Recorded before the fallback fills s, because the label's layout depends on whether the
    // model named the row.
    named[i] = !s.empty();
    if (s.empty()) {
      std::snprintf(buf, sizeof buf, "R%07d", i);
      s = buf;
    } else {
      s = s.substr(0, 8);
      std::replace(s.begin(), s.end(), ' ', '_');
    }
    rowRewritten[i] = s != text_row_name(m, i);
    rowLabel[i] = s;
  }
  text_unique_names(rowLabel, rowRewritten, "R%07d");

  std::fputs("model:\n", fp);
  if (m->nObjSense == KX_MIN) std::fputs("[OBJ] min=\n", fp);
  else if (m->nObjSense == KX_MAX) std::fputs("[OBJ] max=\n", fp);
  else return KXERR_INVALID_OBJECTIVE_SENSE;
  for (int j = 0; j < n; ++j)
    if (m->padC && m->padC[j] != 0.0) std::fprintf(fp, "   %s * %s\n", text_fixed_number(m->padC[j], true).c_str(), w.name(j));
  if (m->dObjConst != 0.0) std::fprintf(fp, "%s\n", text_fixed_number(m->dObjConst, true).c_str());
  int b = block_of(m, -1);
  if (b >= 0) braxe_write_quadratic_block(m, b, w.col, fp);
  std::fputs(";\n", fp);

  for (int i = 0; i < rows; ++i) {
    b = block_of(m, i);
    // A purely quadratic row has an empty index range, so the block is tested too.
    if (idx.start[i] == idx.start[i + 1] && b < 0) continue;
    if (named[i]) std::fprintf(fp, "[%s]", rowLabel[i].c_str());
    else std::fprintf(fp, "[%s]\n", rowLabel[i].c_str());
    for (int p = idx.start[i]; p < idx.start[i + 1]; ++p)
      std::fprintf(fp, "   %s * %s\n", text_fixed_number(m->padAcoef[idx.pos[p]], true).c_str(),
                   w.name(idx.col[p]));
    if (b >= 0) braxe_write_quadratic_block(m, b, w.col, fp);
    const char t = m->pachConTypes[i];
    const char rel = t == 'L' ? '<' : t == 'E' ? '=' : t == 'G' ? '>' : 0;
    // Any type other than L, E or G ends the writing with an error.
    if (!rel) return KXERR_INVALID_CONSTRAINT_TYPE;
    std::fprintf(fp, "   %c %s;\n", rel, text_fixed_number(m->padB[i], false).c_str());
  }

  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  for (int j = 0; j < n; ++j) {
    const double l = m->padL ? m->padL[j] : 0.0;
    const double u = m->padU ? m->padU[j] : inf;
    // Bounds of 0 and infinity get no line. With no lower limit and an upper bound of 5, the line
    // holds -1e20 and 5.
    if (l <= -inf && u >= inf) std::fprintf(fp, "@FREE (%8s);\n", w.name(j));
    else if (!(l == 0.0 && u == inf))
      std::fprintf(fp, "@BND  (%s,%8s,%s);\n", text_fixed_number(std::max(l, -1e20), false).c_str(),
                   w.name(j), text_fixed_number(std::min(u, 1e20), false).c_str());
  }
  if (m->pachVarTypes) {
    for (int j = 0; j < n; ++j) {
      const char t = m->pachVarTypes[j];
      const double l = m->padL ? m->padL[j] : 0.0;
      const double u = m->padU ? m->padU[j] : inf;
      // An integer column with bounds 0 and 1 is written as binary; with bounds 0 and 5 it becomes
      // @GIN.
      if (t == 'B' || (t == 'I' && l == 0.0 && u == 1.0)) std::fprintf(fp, "@BIN (%8s);\n", w.name(j));
      else if (t == 'I') std::fprintf(fp, "@GIN (%8s);\n", w.name(j));
    }
  }
  std::fputs("\nend\n", fp);
  return 0;
}

}  // namespace

KXAPI int KXwriteBRAXEFile(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || pModel->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  // A null file name counts as success, but only after the model checks have passed.
  if (!pszFname) return 0;
  TextOutFile out;
  if (const int openRc = out.open(pszFname)) return openRc;
  int rc;
  try {
    Braxe w{pModel, out.fp, {}};
    rc = write_body(w);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    rc = KXERR_INTERNAL_ERROR;
  }
  // Closing comes after the catches, so it happens on failure too; an error from writing takes
  // precedence over one from closing.
  const int closed = out.close();
  return rc ? rc : closed;
}
