// KAVOR-format writer: KXwriteKAVORFile and KXwriteDualKAVORFile.
//
// Only the objective, the rows with their types and right-hand sides, the bounds and
// the integer markers are written; the reader of the format reads the file back into
// the same rows, columns, coefficients, bounds and types.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "driver/analysis/dual_model.h"
#include "io/dual_file_sense.h"
#include "io/text_read.h"
#include "io/text_write.h"
#include "io/write_nan_check.h"
#include "model/model.h"
#include "runtime/c_locale.h"

namespace {

// The reader takes lines of at most TEXT_LINE_MAX characters.  A column name is
// written on lines of the form "   number name" and "SLB   name number", so it fits
// when its length, 7 and the longest number text written with it stay within that; a
// row name fits its label line ("name)") up to TEXT_LINE_MAX - 1 characters.  Names
// that do not fit are written as generated ones.
bool column_name_fits(KXmodel m, int j, std::size_t nameLength) {
  const std::size_t room = static_cast<std::size_t>(TEXT_LINE_MAX) - 7;
  if (nameLength + 64 <= room) return true;  // text_kavor_number writes at most 64 characters
  std::size_t longest = text_kavor_number(m->padC ? m->padC[j] : 0.0).size();
  const int beg = m->paiAcols[j];
  for (int p = beg; p < beg + m->panAcols[j]; ++p)
    longest = std::max(longest, text_kavor_number(m->padAcoef[p]).size());
  if (m->padL) longest = std::max(longest, text_kavor_number(m->padL[j]).size());
  if (m->padU) longest = std::max(longest, text_kavor_number(m->padU[j]).size());
  return nameLength + longest <= room;
}

int write_body(KXmodel m, std::FILE *fp) {
  const int n = m->nVars, rows = m->nCons;
  TextRowIndex idx;
  idx.build(m);

  std::vector<std::string> colNames(static_cast<std::size_t>(n)), rowNames(static_cast<std::size_t>(rows));
  std::vector<char> rowNamed(static_cast<std::size_t>(rows), 0);
  char buf[32];
  // Names must read back as one name each: trailing blanks (the padding of fixed-form
  // names) are dropped, characters that would end a name become "_", and rewritten
  // names are kept distinct from every other.
  std::vector<char> colRewritten(static_cast<std::size_t>(n), 0), rowRewritten(static_cast<std::size_t>(rows), 0);
  for (int j = 0; j < n; ++j) {
    std::string name = text_column_name(m, j);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) {
      std::snprintf(buf, sizeof buf, "C%07d", j);
      name = buf;
    }
    name = text_kavor_safe_name(name);
    if (!column_name_fits(m, j, name.size())) {
      std::snprintf(buf, sizeof buf, "C%07d", j);
      name = buf;
    }
    colRewritten[j] = name != text_column_name(m, j);
    colNames[j] = name;
  }
  text_unique_names(colNames, colRewritten, "C%07d");
  for (int i = 0; i < rows; ++i) {
    std::string name = text_row_name(m, i);
    rowNamed[i] = !name.empty();
    if (name.empty()) {
      std::snprintf(buf, sizeof buf, "R%07d", i);
      name = buf;
    }
    name = text_kavor_safe_name(name);
    if (name.size() + 1 > static_cast<std::size_t>(TEXT_LINE_MAX)) {
      std::snprintf(buf, sizeof buf, "R%07d", i);
      name = buf;
    }
    rowRewritten[i] = name != text_row_name(m, i);
    rowNames[i] = name;
  }
  text_unique_names(rowNames, rowRewritten, "R%07d");

  if (m->nObjSense == KX_MIN) std::fputs("MINIMIZE\n", fp);
  else if (m->nObjSense == KX_MAX) std::fputs("MAXIMIZE\n", fp);
  else return KXERR_INVALID_OBJECTIVE_SENSE;
  for (int j = 0; j < n; ++j)
    std::fprintf(fp, "   %s %s\n", text_kavor_number(m->padC ? m->padC[j] : 0.0).c_str(),
                 colNames[j].c_str());
  if (m->dObjConst != 0.0) std::fprintf(fp, "   %s\n", text_kavor_number(m->dObjConst).c_str());
  std::fputs("\nSUBJECT TO\n", fp);
  for (int i = 0; i < rows; ++i) {
    // A long label takes a line of its own so that the line of its first term stays
    // within the reader's line length.
    auto term = [&](int p) {
      return "   " + text_kavor_number(m->padAcoef[idx.pos[p]]) + " " + colNames[idx.col[p]];
    };
    const std::size_t firstLine =
        rowNames[i].size() + 1 + (idx.start[i] < idx.start[i + 1] ? term(idx.start[i]).size() : 0);
    const bool ownLine = !rowNamed[i] || rowNames[i].size() > 512 ||
                         firstLine > static_cast<std::size_t>(TEXT_LINE_MAX);
    std::fprintf(fp, ownLine ? "%s)\n" : "%s)", rowNames[i].c_str());
    for (int p = idx.start[i]; p < idx.start[i + 1]; ++p) std::fprintf(fp, "%s\n", term(p).c_str());
    const char t = m->pachConTypes[i];
    const char rel = t == 'L' ? '<' : t == 'E' ? '=' : t == 'G' ? '>' : 0;
    if (!rel) return KXERR_INVALID_CONSTRAINT_TYPE;
    std::fprintf(fp, "   %c %s \n", rel, text_kavor_number(m->padB[i]).c_str());
  }
  std::fputs("\nEND\n", fp);

  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  for (int j = 0; j < n; ++j) {
    const double l = m->padL ? m->padL[j] : 0.0;
    const double u = m->padU ? m->padU[j] : inf;
    const char *name = colNames[j].c_str();
    if (l > -inf) {
      if (l != 0.0) std::fprintf(fp, "SLB   %8s %s\n", name, text_kavor_number(l).c_str());
    } else if (u >= inf) {
      std::fprintf(fp, "FREE %8s\n", name);
      continue;
    } else {
      std::fprintf(fp, "SLB   %8s %s\n", name, text_kavor_number(-1e30).c_str());
    }
    if (u < 1e30) std::fprintf(fp, "SUB   %s %s\n", name, text_kavor_number(u).c_str());
  }
  if (m->pachVarTypes) {
    for (int j = 0; j < n; ++j) {
      const char t = m->pachVarTypes[j];
      if (t != 'I' && t != 'B') continue;
      const double l = m->padL ? m->padL[j] : 0.0;
      const double u = m->padU ? m->padU[j] : inf;
      const bool binary = t == 'B' || (l == 0.0 && u == 1.0);
      std::fprintf(fp, binary ? "INT  %8s\n" : "GIN  %8s\n", colNames[j].c_str());
    }
    // INT resets a column's bounds to [0, 1] when it is read, so a binary column whose
    // bounds were tightened (fixed at 1, or at 0 by an upper bound of 0) gets its bounds
    // once more after the INT lines; otherwise the file read back frees the fixed column.
    for (int j = 0; j < n; ++j) {
      if (m->pachVarTypes[j] != 'B') continue;
      const double l = m->padL ? m->padL[j] : 0.0;
      const double u = m->padU ? m->padU[j] : inf;
      const char *name = colNames[j].c_str();
      if (l != 0.0)
        std::fprintf(fp, "SLB   %8s %s\n", name, text_kavor_number(l > -inf ? l : -1e30).c_str());
      if (u != 1.0)
        std::fprintf(fp, "SUB   %s %s\n", name, text_kavor_number(u < inf ? u : 1e30).c_str());
    }
  }
  return 0;
}

int write_kavor(KXmodel m, const char *fileName) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nLoadState == KX_STATUS_UNLOADED) return KXERR_MODEL_DATA_NOT_LOADED;
  if (m->nCbLocation < 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!fileName) return KXERR_ILLEGAL_NULL_POINTER;
  if (io_linear_data_has_nan(m)) return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
  TextOutFile out;
  if (const int openRc = out.open(fileName)) return openRc;
  int rc;
  try {
    rc = write_body(m, out.fp);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  const int closed = out.close();
  return rc ? rc : closed;
}

}  // namespace

KXAPI int KXwriteKAVORFile(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  try {
    return write_kavor(pModel, pszFname);
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

KXAPI int KXwriteDualKAVORFile(KXmodel pModel, const char *pszFname, int nObjSense) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || pModel->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  int rc = 0;
  KXmodel dual = KXcreateModel(pModel->pEnv, &rc);
  if (!dual) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  if (nObjSense != KX_MIN && nObjSense != KX_MAX) rc = KXERR_INVALID_OBJECTIVE_SENSE;
  if (!rc) rc = KXgetDualModel(pModel, dual);
  if (!rc) io_dual_to_sense(dual, nObjSense);
  if (!rc) rc = KXwriteKAVORFile(dual, pszFname);
  KXdeleteModel(&dual);
  return rc;
}
