// Short solution files and the solution-writing entry points KXwriteSolution and
// KXwriteSolutionOfType.
#include <cmath>
#include <cstdio>
#include <string>

#include "io/sol_report.h"
#include "io/text_write.h"
#include "model/model.h"
#include "model/solution.h"
#include "env/options/lp_options.h"
#include "runtime/c_locale.h"

// Writes the short solution file and offers the two public calls that choose between it and the
// full report. KXwriteSolution turns the style parameter and the kind of solution present into a
// type number, and KXwriteSolutionOfType sends that type to sol_write_report, short_lp or
// short_mip. The last two check the stored solution, reduce its status to a banner code and call
// sol_write_mps_solution, which does the printing.
int sol_write_mps_solution(KXmodel m, const char *fileName, const double *values,
                           double objective, int status, const void *, const double *lower,
                           const double *upper, int integer) {
  const char *kind = integer ? "MIP" : "LP";
  int n = 0, rows = 0;
  int rc = KXgetDimensions(m, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  if (!fileName) return KXERR_ILLEGAL_NULL_POINTER;
  // The bounds are replaced as a pair: with a null lower, any upper the caller passed is ignored.
  if (!lower) {
    lower = m->padL;
    upper = m->padU;
  }
  TextOutFile out;
  if (const int openRc = out.open(fileName)) return openRc;
  std::FILE *fp = out.fp;
  switch (status) {
    case 1: std::fprintf(fp, "SOLUTION %s (OPTIMAL)\n", kind); break;
    case 2: std::fprintf(fp, "SOLUTION  %s (INFEASIBLE)\n", kind); break;
    case 3: std::fprintf(fp, "SOLUTION %s (UNBOUNDED)\n", kind); break;
    default: std::fprintf(fp, "SOLUTION %s \n", kind); break;
  }
  std::fprintf(fp, "PROBLEM NAME        %s\n", m->pszTitle ? m->pszTitle : "");
  std::fprintf(fp, "OBJECTIVE VALUE     %16.10e\n", objective);
  std::fputs("\n\nNUMBER  ......COLUMNS...... AT ...ACTIVITY...\n", fp);
  const double tol = m->pLpOptions ? m->pLpOptions->dFeasTol : 1e-7;
  for (int j = 0; j < n; ++j) {
    const std::string name = text_column_name(m, j).substr(0, 12);
    // Preset so that a column whose data cannot be fetched is treated as continuous.
    char type = 'C';
    KXgetLPVariableDataj(m, j, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const double x = values ? values[j] : 0.0;
    const double l = lower ? lower[j] : 0.0;
    const double u = upper ? upper[j] : 1e30;
    // Placement is judged by value, and the order decides ties. Every non-continuous column is EQ;
    // a column fixed at 3 with value 3 matches both bounds and gets LL; 0.5 between 0 and 1 gets
    // BS.
    const char *at = type != 'C'                ? "EQ"
                     : std::fabs(l - x) <= tol ? "LL"
                     : std::fabs(u - x) <= tol ? "UL"
                                               : "BS";
    // Column numbers continue after the rows: with 3 rows the first column is number 3.
    std::fprintf(fp, "%6u  %-20s%2s   %16.10e\n", static_cast<unsigned>(j + rows), name.c_str(), at, x);
  }
  return out.close();
}

namespace {

int short_lp(KXmodel m, const char *fileName) {
  if (!m || !fileName) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *s = m->pSolution;
  if (!s || s->nPrimalStatus == KX_STATUS_UNLOADED || s->nPrimalStatus == KX_STATUS_LOADED)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  const int st = s->nPrimalStatus;
  // Solver statuses become banner codes: 1 and 2 give optimal, 3 infeasible, 4 unbounded, and the
  // rest, such as 5 or 8, the plain banner.
  const int code = st == 1 || st == 2 ? 1 : st == 3 ? 2 : st == 4 ? 3 : 0;
  // A vector shorter than the model is replaced by null, which prints every value as zero.
  return sol_write_mps_solution(m, fileName, s->nVarsHeld >= m->nVars ? s->padX : nullptr, s->dPobj,
                                code, nullptr, nullptr, nullptr, 0);
}

int short_mip(KXmodel m, const char *fileName) {
  if (!m || !fileName) return KXERR_ILLEGAL_NULL_POINTER;
  const MipSolution *s = m->pMipSolution;
  if (!s) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int st = s->nMipStatus;
  int code;
  if (st == 1 || st == 2) code = 1;
  else if (st == 5) code = 0;
  else return KXERR_INFORMATION_NOT_AVAILABLE;
  // Unlike short_lp, a missing or short vector is an error here, found before the file is opened.
  if (!s->padX || s->nXLen < m->nVars) return KXERR_INFORMATION_NOT_AVAILABLE;
  return sol_write_mps_solution(m, fileName, s->padX, s->dMipObj, code, nullptr, nullptr, nullptr, 0);
}

}  // namespace

KXAPI int KXwriteSolutionOfType(KXmodel pModel, const char *pszFname, int nType) {
  // Lives until the function returns, so it covers all the formatting done by the writers called
  // below.
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  try {
    switch (nType) {
      case 0:
      case 1:
      case 2: return sol_write_report(pModel, pszFname, nType);
      case 3: return short_lp(pModel, pszFname);
      case 4: return short_mip(pModel, pszFname);
      default: return 0;
    }
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

KXAPI int KXwriteSolution(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  int style = 0;
  const int rc = KXgetModelIntParameter(pModel, KX_IPARAM_SOL_REPORT_STYLE, &style);
  if (rc) return rc;
  // The mere presence of an integer solution selects types 1 and 4; its status is checked later by
  // the writer.
  const bool mip = pModel->pMipSolution != nullptr;
  // Style 2 takes the same path as the default report; lp_section reads the parameter again and
  // adds the ranges.
  if (style <= 0 || style == 2) return KXwriteSolutionOfType(pModel, pszFname, mip ? 1 : 0);
  if (style == 1) return KXwriteSolutionOfType(pModel, pszFname, mip ? 4 : 3);
  return KXERR_INTERNAL_ERROR;
}
