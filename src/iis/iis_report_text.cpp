// KXwriteIIS: the last IIS of a model.  A pure LP's IIS becomes a small model in the
// library's text format (a commented header, the IIS rows and the bound lines that
// tell what to relax), which the text reader loads again; the other model kinds are
// written whole with every row outside the IIS turned into a free row.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "iis/iis_pending.h"
#include "iis/iis_report.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

namespace {

// KXwriteIIS passes the stored result to one of three writers, chosen by model kind. For a pure
// LP, write_text emits the header, a dummy objective, the rows and then one of two bound sections,
// depending on the analysis level. The helpers share the open stream and read the model without
// changing it. Row and column labels go through the same cleanup wherever they appear, so that the
// bound lines refer to the columns used in the rows.
constexpr double kInf = 1e30;

// Closes the stream on every early return; write_text clears fp after its own close so that the
// stream is not closed twice.
struct File {
  std::FILE *fp = nullptr;
  ~File() {
    if (fp) std::fclose(fp);
  }
};

int int_param(KXmodel model, int id) {
  // The result code is dropped on purpose: the value starts at 0, and a failed read does not stop
  // the report.
  int v = 0;
  (void)KXgetModelIntParameter(model, id, &v);
  return v;
}

std::string rule() { return std::string(66, '-'); }

// The build text with every later line kept as a comment.
std::string commented_build() {
  char vernum[64] = {0}, build[512] = {0};
  KXgetVersionInfo(vernum, build);
  std::string out;
  for (const char *p = build; *p; ++p) {
    out += *p;
    // A build text "a\nb" becomes "a\n!  b"; without the mark its second line would be read as
    // part of the model.
    if (*p == '\n') out += "!  ";
  }
  return out;
}

std::string row_label(KXmodel model, int i) {
  std::string s = iis_row_label(model, i);
  // The shared cleanup leaves blanks alone, so they are replaced here first.
  for (char &c : s)
    if (c == ' ') c = '_';
  iis_sanitize_label(&s);
  return s;
}

std::string col_label(KXmodel model, int j) {
  std::string s = iis_col_label(model, j);
  iis_sanitize_label(&s);
  return s;
}

bool has_row_name(KXmodel model, int i) {
  // Only the upper end of i is tested; write_rows has already rejected negative indexes.
  return model->paiConNameOfs && model->pachConNames && i < model->nCons &&
         model->pachConNames[model->paiConNameOfs[i]] != '\0';
}

void write_header(std::FILE *fp, KXmodel model, const IisResult *r) {
  char vernum[64] = {0};
  KXgetVersionInfo(vernum, nullptr);
  const std::string line = rule();
  std::fputs("\n\n", fp);
  std::fprintf(fp, "! %s\n", line.c_str());
  std::fprintf(fp, "! %s\n", " IIS Report by");
  std::fprintf(fp, "! %s v. %s (Built %s)\n", " KAVOR API", vernum, commented_build().c_str());
  std::fprintf(fp, "! %s\n", line.c_str());
  std::fputs("\n", fp);
  std::fprintf(fp, "! Filter algorithm     : %d\n", int_param(model, KX_IPARAM_IIS_METHOD));
  std::fprintf(fp, "! Infeasibility norm   : %d\n", int_param(model, KX_IPARAM_IIS_INFEAS_NORM));
  std::fprintf(fp, "! Analysis level       : %d\n", int_param(model, KX_IPARAM_IIS_ANALYZE_LEVEL));
  std::fprintf(fp, "! Sensitivity filter   : %d\n", int_param(model, KX_IPARAM_IIS_USE_SFILTER));
  std::fputs("\n\n", fp);
  std::fprintf(fp, "! Necessary rows       : %d\n", r->nIisRows);
  std::fprintf(fp, "! Necessary cols       : %d\n", r->nIisBnds);
  std::fprintf(fp, "! Sufficient rows      : %d\n", r->nSufRows);
  std::fprintf(fp, "! Sufficient cols      : %d\n", r->nSufBnds);
  std::fputs("\n\n", fp);
}

// paiRows lists the sufficient rows first and the necessary ones after them. With 5 rows of which
// 2 are sufficient, the headings come before k = 0 and k = 2; with none sufficient, only the
// second heading appears.
int write_rows(std::FILE *fp, KXmodel model, const IisResult *r, const IisRowView &view) {
  for (int k = 0; k < r->nIisRows; ++k) {
    const int i = r->paiRows[k];
    // A row index outside the model ends the report with an error, whereas the bound section skips
    // such columns.
    if (i < 0 || i >= model->nCons) return KXERR_INDEX_OUT_OF_RANGE;
    if (k == 0 && r->nSufRows > 0) std::fprintf(fp, "! %s", "The sufficient rows in the IIS:\n");
    if (k == r->nSufRows) std::fprintf(fp, "! %s", "The necessary rows in the IIS:\n");
    if (has_row_name(model, i))
      std::fprintf(fp, "%s)", row_label(model, i).c_str());
    else
      std::fprintf(fp, "R%07d)\n", i);
    // Each coefficient carries its sign, so the lines join up into one sum without separate
    // operators.
    for (int p = view.start[i]; p < view.start[i + 1]; ++p)
      std::fprintf(fp, "   %s %s\n", iis_report_number(view.coef[p], true).c_str(),
                   col_label(model, view.col[p]).c_str());
    char sense;
    switch (model->pachConTypes[i]) {
      case 'L': sense = '<'; break;
      case 'E': sense = '='; break;
      case 'G': sense = '>'; break;
      // Any other row type, such as a free row, has no sense to write and ends the report with an
      // error.
      default: return KXERR_INVALID_CONSTRAINT_TYPE;
    }
    std::fprintf(fp, "   %c %s\n", sense, iis_report_number(model->padB[i], false).c_str());
  }
  return 0;
}

// Works in three steps: the bounds in the IIS, then the opposite bounds opened, then the columns
// without a listed bound set free. A lower bound of 2 on x gives an SLB line with 2 and later an
// SUB line with 1e30, so that only the bound in the IIS still restricts x.
void write_iis_bounds(std::FILE *fp, KXmodel model, const IisResult *r) {
  const int n = model->nVars;
  // inIis: 0 no bound of the column listed, 1 one bound, 2 both (crossed bounds).
  std::vector<char> inIis(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < r->nIisBnds; ++k) {
    const int j = r->paiCols[k];
    // Capping at 2 keeps the count within its three meanings even if a column is listed more
    // often.
    if (j >= 0 && j < n && inIis[j] < 2) ++inIis[j];
  }
  for (int k = 0; k < r->nIisBnds; ++k) {
    const int j = r->paiCols[k];
    if (j < 0 || j >= n) continue;
    if (k == 0 && r->nSufBnds > 0)
      std::fprintf(fp, "! %s", "The sufficient variable bounds in the IIS:\n");
    if (k == r->nSufBnds) std::fprintf(fp, "! %s", "The necessary variable bounds in the IIS:\n");
    const std::string label = col_label(model, j);
    const std::string lo = iis_report_number(model->padL[j], false);
    const std::string up = iis_report_number(model->padU[j], false);
    // -1 marks a lower bound and 1 an upper bound; anything else gets a line starting with '!',
    // which is a comment in this format.
    switch (r->panBndTypes[k]) {
      case -1: std::fprintf(fp, "SLB  %8s %s\n", label.c_str(), lo.c_str()); break;
      case 1: std::fprintf(fp, "SUB  %8s %s\n", label.c_str(), up.c_str()); break;
      default: std::fprintf(fp, "!!!  %8s %s\n", label.c_str(), up.c_str()); break;
    }
  }
  std::fprintf(fp, "\n\n! %s",
               "Variables whose lower or upper bounds are part of\n! the IIS should have the "
               "opposite bounds set to infinity.\n\n");
  for (int k = 0; k < r->nIisBnds; ++k) {
    const int j = r->paiCols[k];
    // A column with both bounds in the IIS keeps both: it has no opposite bound to free.
    if (j < 0 || j >= n || inIis[j] == 2) continue;
    const std::string label = col_label(model, j);
    switch (r->panBndTypes[k]) {
      case -1: std::fprintf(fp, "SUB  %8s %f\n", label.c_str(), kInf); break;
      case 1: std::fprintf(fp, "SLB  %8s %f\n", label.c_str(), -kInf); break;
      default:
        std::fprintf(fp, "!!!  %8s %s\n", label.c_str(),
                     iis_report_number(model->padU[j], false).c_str());
        break;
    }
  }
  std::fprintf(fp, "\n\n! %s",
               "Variables whose lower and upper bounds are not \n! part of the IIS should be set "
               "as free variables..\n\n");
  // Columns not mentioned would keep the format's default lower bound of zero, a restriction the
  // IIS does not contain.
  for (int j = 0; j < n; ++j)
    if (!inIis[j]) std::fprintf(fp, "FREE %8s\n", col_label(model, j).c_str());
}

// Only bounds that differ from the default range, zero to infinity, are written. Bounds 0 and 10
// give just an SUB line, 0 and infinity give nothing, and a column open on both sides gives FREE.
void write_all_bounds(std::FILE *fp, KXmodel model) {
  const double inf = model->pEnv ? model->pEnv->infinity : kInf;
  std::fprintf(fp, "\n\n! %s",
               "Variable bounds were not included in the analysis,\n! hence they remain "
               "unchanged.\n\n");
  for (int j = 0; j < model->nVars; ++j) {
    const std::string label = col_label(model, j);
    const double l = model->padL[j], u = model->padU[j];
    if (l > -inf) {
      if (l != 0.0) std::fprintf(fp, "SLB   %8s %s\n", label.c_str(), iis_trimmed_number(l).c_str());
      if (u < kInf) std::fprintf(fp, "SUB   %s %s\n", label.c_str(), iis_trimmed_number(u).c_str());
    } else if (u >= inf) {
      std::fprintf(fp, "FREE %8s\n", label.c_str());
    } else {
      // The infinite lower bound must be spelled out, since otherwise the default of zero would
      // hold beside the upper bound.
      std::fprintf(fp, "SLB   %8s %s\n", label.c_str(), iis_trimmed_number(-kInf).c_str());
      if (u < kInf) std::fprintf(fp, "SUB   %s %s\n", label.c_str(), iis_trimmed_number(u).c_str());
    }
  }
  if (!model->pachVarTypes) return;
  for (int j = 0; j < model->nVars; ++j) {
    const char t = model->pachVarTypes[j];
    // An integer column with bounds 0 and 1 is declared like a binary one; other integer columns
    // become GIN.
    const bool binary = t == 'B' || (t == 'I' && model->padL[j] == 0.0 && model->padU[j] == 1.0);
    if (binary)
      std::fprintf(fp, "INT  %8s\n", col_label(model, j).c_str());
    else if (t == 'I')
      std::fprintf(fp, "GIN  %8s\n", col_label(model, j).c_str());
  }
}

int write_text(KXmodel model, const IisResult *r, const char *pszFname) {
  File f;
  int openRc = 0;
  f.fp = util_fopen(pszFname, "w", &openRc);
  if (!f.fp) return openRc;
  if (r->nIisRows == 0 && r->nIisBnds == 0) return KXERR_INFORMATION_NOT_AVAILABLE;
  IisRowView view;
  int rc = iis_row_view(model, &view);
  if (rc) return rc;
  write_header(f.fp, model, r);
  // The objective is a placeholder with coefficient 0, as infeasibility does not depend on it;
  // only the direction is taken from the model.
  if (model->nObjSense == KX_MIN)
    std::fputs("MINIMIZE  0 DUMMY\n", f.fp);
  else if (model->nObjSense == KX_MAX)
    std::fputs("MAXIMIZE  0 DUMMY\n", f.fp);
  else
    return KXERR_INVALID_OBJECTIVE_SENSE;
  std::fputs("\nSUBJECT TO\n", f.fp);
  rc = write_rows(f.fp, model, r, view);
  if (rc) return rc;
  std::fputs("\nEND\n", f.fp);
  const int level = int_param(model, KX_IPARAM_IIS_ANALYZE_LEVEL);
  // Bit 2 or bit 8 of the level selects the IIS bounds: level 3 does so, while levels 1 and 4
  // write all model bounds unchanged.
  if (level & (2 | 8))
    write_iis_bounds(f.fp, model, r);
  else
    write_all_bounds(f.fp, model);
  // Buffered output may fail only when it is flushed at closing, so this result decides whether
  // the report was written.
  const int closed = std::fclose(f.fp);
  f.fp = nullptr;
  return closed == 0 ? 0 : KXERR_COULD_NOT_OPEN_FILE;
}

int write_iis(KXmodel model, const char *pszFname) {
  if (!model || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  const IisResult *r = model->pIisResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  // The nonlinear test comes first and wins over the LP flag; that branch currently answers that
  // the feature is not supported.
  if (r->nHasNonlinear) return iis_write_mpi(model, pszFname);
  if (r->nIsLp) return write_text(model, r, pszFname);
  return iis_write_mps(model, pszFname);
}

}  // namespace

KXAPI int KXwriteIIS(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  try {
    return write_iis(pModel, pszFname);
  } catch (const std::bad_alloc &) {
    // The strings and vectors used on the way can throw; the code is returned instead so that
    // running out of memory does not send an exception through the C interface.
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
