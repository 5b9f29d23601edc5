// KXwriteIUS: the last irreducible unbounded set of a model as a text model of its
// columns, with every row of the model restricted to them.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "iis/iis_report.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

namespace {

constexpr double kInf = 1e30;

// Closes the stream on every early return and while an exception unwinds. A null fp means there is
// nothing left to close, which is how write_ius hands over after its own fclose.
struct File {
  std::FILE *fp = nullptr;
  ~File() {
    if (fp) std::fclose(fp);
  }
};

// Missing name tables, an index out of range and an empty name all count as unnamed.
bool has_name(const int *offsets, const char *names, int count, int k) {
  return offsets && names && k >= 0 && k < count && names[offsets[k]] != '\0';
}

// The output is opened before the row view, the objective sense and the row types are checked, so
// an error return after that point leaves a file with whatever was written so far.
int write_ius(KXmodel model, const char *pszFname) {
  if (!model || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  const IusResult *r = model->pIusResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  File f;
  int openRc = 0;
  f.fp = util_fopen(pszFname, "w", &openRc);
  if (!f.fp) return openRc;
  const int n = model->nVars, m = model->nCons;
  // 0 not in the set, 1 sufficient, 2 necessary.
  std::vector<char> mark(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < r->nIusCols && k < r->nColsCap; ++k) {
    const int j = r->paiCols[k];
    // The first nSufCols entries of the set are the sufficient ones: with nSufCols = 1 and columns
    // 4, 2, 7, column 4 gets mark 1 and columns 2 and 7 get mark 2.
    if (j >= 0 && j < n) mark[j] = k < r->nSufCols ? 1 : 2;
  }
  IisRowView view;
  int rc = iis_row_view(model, &view);
  if (rc) return rc;
  std::FILE *fp = f.fp;
  if (model->nObjSense == KX_MIN)
    std::fputs("MINIMIZE\n", fp);
  else if (model->nObjSense == KX_MAX)
    std::fputs("MAXIMIZE\n", fp);
  else
    return KXERR_INVALID_OBJECTIVE_SENSE;
  // Call it for marked columns only, since a mark of 0 would also read as necessary.
  auto comment = [&](int j) { return mark[j] == 1 ? "  ! sufficient column." : "  ! necessary column."; };
  for (int j = 0; j < n; ++j) {
    if (!mark[j]) continue;
    // An unnamed column's label ends its line, so that the comment opens the next one.
    std::string label = iis_col_label(model, j);
    if (!has_name(model->paiVarNameOfs, model->pachVarNames, n, j)) label += '\n';
    std::fprintf(fp, "   %s %s %s\n", iis_report_number(model->padC[j], true).c_str(),
                 label.c_str(), comment(j));
  }
  std::fputs("\nSUBJECT TO\n", fp);
  for (int i = 0; i < m; ++i) {
    if (has_name(model->paiConNameOfs, model->pachConNames, m, i)) {
      std::string label = iis_row_label(model, i);
      // Blanks become underscores so that the row name stays one word in front of its parenthesis.
      for (char &c : label)
        if (c == ' ') c = '_';
      std::fprintf(fp, "%s)", label.c_str());
    } else {
      // The number is the zero-based row index, so row 3 becomes R0000003.
      std::fprintf(fp, "R%07d)\n", i);
    }
    for (int p = view.start[i]; p < view.start[i + 1]; ++p) {
      const int j = view.col[p];
      // A row without any marked column is still written, with just its sense and right-hand side.
      if (!mark[j]) continue;
      std::fprintf(fp, "   %s %s %s\n", iis_report_number(view.coef[p], true).c_str(),
                   iis_col_label(model, j).c_str(), comment(j));
    }
    char sense;
    switch (model->pachConTypes[i]) {
      case 'L': sense = '<'; break;
      case 'E': sense = '='; break;
      case 'G': sense = '>'; break;
      default: return KXERR_INVALID_CONSTRAINT_TYPE;
    }
    std::fprintf(fp, "   %c %s\n", sense, iis_report_number(model->padB[i], false).c_str());
  }
  std::fputs("\nEND\n", fp);
  const double inf = model->pEnv ? model->pEnv->infinity : kInf;
  for (int j = 0; j < n; ++j) {
    if (!mark[j]) continue;
    const std::string label = iis_col_label(model, j);
    const double l = model->padL[j], u = model->padU[j];
    const std::string lo = iis_report_number(l, false), up = iis_report_number(u, false);
    // A lower bound of zero gets no line: bounds 0 and 5 give only SUB 5. With no finite lower
    // bound, an infinite upper bound gives FREE, while an upper bound of 5 gives SLB at -1e30 and
    // then SUB 5.
    if (l > -inf) {
      if (l != 0.0) std::fprintf(fp, "SLB  %8s %s\n", label.c_str(), lo.c_str());
      if (u <= kInf) std::fprintf(fp, "SUB  %8s %s\n", label.c_str(), up.c_str());
    } else if (u >= inf) {
      std::fprintf(fp, "FREE %8s\n", label.c_str());
    } else {
      std::fprintf(fp, "SLB  %8s %f\n", label.c_str(), -kInf);
      if (u <= kInf) std::fprintf(fp, "SUB  %8s %s\n", label.c_str(), up.c_str());
    }
  }
  // Closing here rather than in the destructor lets a failed final flush reach the caller;
  // clearing the pointer prevents a second fclose.
  const int closed = std::fclose(f.fp);
  f.fp = nullptr;
  return closed == 0 ? 0 : KXERR_COULD_NOT_OPEN_FILE;
}

}  // namespace

KXAPI int KXwriteIUS(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  try {
    return write_ius(pModel, pszFname);
  } catch (const std::bad_alloc &) {
    // The strings and vectors can throw, and the exception must not cross the C interface.
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
