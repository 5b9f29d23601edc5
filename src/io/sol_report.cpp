// Solution report: a text of comment lines (model class, status, iteration counts,
// objective value), the table of the columns, the table of the rows, optionally the
// sensitivity ranges, and an end marker.  Everything is read through the model getters;
// the model is not changed.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "driver/log_relay.h"
#include "io/sol_report.h"
#include "io/text_write.h"
#include "mip/mip_dual.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "runtime/errors.h"

namespace {

// Writes a text report of one solution to a file and computes the row slacks of an integer
// solution. sol_write_report wraps write_report, which checks the request, reads the dimensions
// and measures the names before it opens the file. class_word then decides the wording, and
// mip_section or lp_section writes the tables, the latter going on to write_ranges when that is
// asked for. They share one Report, whose model, file, column width and name buffer must be set
// before a section runs. An error code from a section is written into the report and also
// returned.
constexpr int kNotAvailable = KXERR_INFORMATION_NOT_AVAILABLE;

// Number text: fixed with 9 decimals, exponent form from 1e11 on.
std::string num(double v) {
  char buf[400];
  const double a = std::fabs(v);
  // Below 1e11 the fixed form fits 22 characters: -12345678901.123456789 is a sign, 11 digits, the
  // point and 9 decimals. The tables cut numbers with %.22s, so a wider text would lose digits.
  // The test a > 1.0 keeps zero away from log10, and infinities and NaN take the exponent branch.
  const bool expo = (a > 1.0 && std::log10(a) >= 11.0) || !std::isfinite(v);
  std::snprintf(buf, sizeof buf, expo ? "%22.14e" : "%22.9f", v);
  return buf;
}

const char *basis_text(int code) {
  // Tested before the switch, so any non-negative code counts as basic. The trailing blank gives
  // this text the same 15 characters as the others, which keeps the %22s column aligned.
  if (code >= 0) return "KX_BASTYPE_BAS ";
  switch (code) {
    case KX_BASTYPE_ATLO: return "KX_BASTYPE_ATLO";
    case KX_BASTYPE_ATUP: return "KX_BASTYPE_ATUP";
    case KX_BASTYPE_FNUL: return "KX_BASTYPE_FNUL";
    case KX_BASTYPE_SBAS: return "KX_BASTYPE_SBAS";
    default: return "";
  }
}

// State of one report run. m must be set before log is called, fp before put, and nameBuf must be
// sized before any name is fetched, because the name helpers write its first byte without
// checking.
struct Report {
  KXmodel m = nullptr;
  int type = 0;
  bool logOn = false;
  std::FILE *fp = nullptr;
  int W = 13;
  std::vector<char> nameBuf;

  void log(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
    // Progress text goes to the model's log relay, not to the file, and is dropped unless a print
    // level is on and a relay is installed.
    if (!logOn || !m->pfLogRelay) return;
    va_list ap;
    va_start(ap, fmt);
    opt_log_vformat(m, fmt, ap);
    va_end(ap);
  }
  void put(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(fp, fmt, ap);
    va_end(ap);
  }
  // Name of column j, or "" when the getter fails.
  bool colName(int j, std::string &out) {
    nameBuf[0] = '\0';
    if (KXgetVariableNamej(m, j, nameBuf.data()) != 0) return false;
    out = nameBuf.data();
    return true;
  }
  // Assigns out on success alone. The false return lets row() fall back to a generated name and
  // lets the width scan in write_report pass over the row.
  bool rowName(int i, std::string &out) {
    nameBuf[0] = '\0';
    if (KXgetConstraintNamei(m, i, nameBuf.data()) != 0) return false;
    out = nameBuf.data();
    return true;
  }
  std::string col(int j) {
    std::string s;
    if (colName(j, s)) return s;
    char b[32];
    // The index is used as it stands, from zero: column 4 without a name becomes C0000004.
    std::snprintf(b, sizeof b, "C%07d", j);
    return b;
  }
  // LP tables: R%07d; integer tables and RHS ranges: R%-7d with index + 2.
  std::string row(int i, bool mipStyle) {
    std::string s;
    if (rowName(i, s)) return s;
    char b[32];
    // Row 0 becomes "R2" padded to eight characters here, but R0000000 in the other style. Both
    // are eight wide for ordinary indices, the minimum name length that write_report assumes.
    if (mipStyle) std::snprintf(b, sizeof b, "R%-7d", i + 2);
    else std::snprintf(b, sizeof b, "R%07d", i);
    return b;
  }
  // The "* " here and the two blanks in valueLine have equal width, so headings line up with the
  // data lines below them. write_ranges uses heading for its data too, so those lines also start
  // with an asterisk.
  void heading(const char *word) { put("* %-*s", W, word); }
  void valueLine(const std::string &name) { put("  %-*s", W, name.c_str()); }
};

const char *class_word(int type, int linear, int nlRows, int nlObj, int quad, int cone) {
  // Later tests override earlier ones, so cone beats quadratic, which beats nonlinear, which beats
  // linear. With type 0, linear 20 and quad 3, w is first "LP" and ends as "QC". It stays null
  // when no count is positive, and write_report then reports an unknown model.
  const char *w = nullptr;
  if (linear > 0) w = type == 1 ? "MILP" : type == 2 ? "LP_IPM" : "LP";
  if (nlRows > 0 || nlObj > 0) w = type == 1 ? "MINLP" : "NLP";
  if (quad > 0) w = type == 1 ? "MIQC" : "QC";
  if (cone > 0) w = type == 1 ? "MICONE" : "CONE";
  return w;
}

void banner(Report &r) {
  r.put("* %s", std::string(65, '-').c_str());
  r.put("\n*                    SOLUTION REPORT                               ");
  r.put("\n* ");
  // Zeroed so that both texts are valid empty strings if the getter writes nothing; its return
  // code is not looked at.
  char version[256] = {0}, build[1024] = {0};
  KXgetVersionInfo(version, build);
  r.put("\n* KAVOR version %s", version);
  if (build[0]) {
    r.put("\n* ");
    // The build text may span several lines. Each line break is replaced by one followed by "* ",
    // so that every line of the banner remains a comment line.
    for (const char *c = build; *c; ++c) {
      if (*c == '\n') r.put("\n* ");
      else std::fputc(*c, r.fp);
    }
  }
  r.put("\n* %s", std::string(65, '-').c_str());
  r.put("\n* \n");
}

// The ranges sections of an LP/NLP solution.  0 or the error of the right-hand-side
// ranges.
int write_ranges(Report &r, int n, int m) {
  // The two arrays serve both sections, first with one entry per column and then with one per row,
  // hence the larger of the two counts. The extra element keeps data() non-null for an empty
  // model.
  std::vector<double> dec(static_cast<std::size_t>(n > m ? n : m) + 1), inc(dec.size());
  std::clock_t t0 = std::clock();
  int rc = KXgetObjectiveRanges(r.m, dec.data(), inc.data());
  double secs = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  // A failure here just leaves out the objective section; rc is overwritten by the right-hand-side
  // call below, whose error does end the report.
  if (!rc) {
    r.put("\n*\n* OBJECTIVE COEFFICIENT RANGES (%g secs)\n*\n", secs);
    r.heading("");
    r.put(" %22s   %22s   %22s\n", "CURRENT", "ALLOWABLE", "ALLOWABLE");
    r.heading("VARIABLES");
    r.put(" %22s   %22s   %22s\n*\n", "COEFF.", "DECREASE", "INCREASE");
    for (int j = 0; j < n; ++j) {
      r.heading(r.col(j).c_str());
      r.put(" %22g   %22g   %22g\n", r.m->padC ? r.m->padC[j] : 0.0, dec[j], inc[j]);
    }
  }
  t0 = std::clock();
  rc = KXgetConstraintRanges(r.m, dec.data(), inc.data());
  secs = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  if (rc) return rc;
  r.put("\n*\n* RIGHTHAND SIDE RANGES (%g secs)\n*\n", secs);
  r.heading("");
  r.put(" %22s   %22s   %22s\n", "CURRENT", "ALLOWABLE", "ALLOWABLE");
  r.heading("CONSTRAINTS");
  r.put(" %22s   %22s   %22s\n*\n", "RHS", "DECREASE", "INCREASE");
  for (int i = 0; i < m; ++i) {
    r.heading(r.row(i, true).c_str());
    r.put(" %22g   %22g   %22g\n", r.m->padB ? r.m->padB[i] : 0.0, dec[i], inc[i]);
  }
  return 0;
}

int lp_section(Report &r, const char *word, bool interior) {
  KXmodel m = r.m;
  const LpNlpSolution *s = m->pSolution;
  // write_report has already made sure that pSolution exists for types 0 and 2. The barrier status
  // and the primal status are separate fields, and the choice here must match the choice of x
  // further down.
  const int status = interior ? s->nIpmStatus : s->nPrimalStatus;
  if (status == KX_STATUS_UNLOADED || status == KX_STATUS_LOADED) return kNotAvailable;
  if (m->pszTitle) r.put("* PROBLEM NAME     %s\n* \n", m->pszTitle);
  else r.put("* PROBLEM NAME\n* \n");
  int elapsed = 0, sim = 0, bar = 0, nlp = 0;
  double pobj = 0.0;
  int rc = KXgetSolutionInfo(m, nullptr, &elapsed, &sim, &bar, &nlp, nullptr, nullptr, nullptr,
                             &pobj, nullptr, nullptr, nullptr);
  if (rc) return rc;
  bool iterations = false;
  switch (status) {
    case 1:
    case 2:
      r.put("*   %s GLOBAL OPTIMUM FOUND\n* \n", word);
      iterations = true;
      break;
    case 8:
      r.put("*   %s LOCAL OPTIMUM FOUND\n* \n", word);
      iterations = true;
      break;
    // Status 5 prints the iteration counts without a verdict line, whereas 3, 4, 9 and the default
    // print a verdict without counts.
    case 5: iterations = true; break;
    case 3:
    case 9: r.put("*   %s SOLUTION INFEASIBLE\n* \n", word); break;
    case 4: r.put("*   %s SOLUTION UNBOUNDED\n* \n", word); break;
    default: r.put("*   %s SOLUTION MAY BE NONOPTIMAL\n* \n", word); break;
  }
  if (iterations) {
    r.put("*   ITERATIONS BY SIMPLEX METHOD = %11d\n", sim);
    r.put("*   ITERATIONS BY BARRIER METHOD = %11d\n", bar);
    r.put("*   ITERATIONS BY NLP METHOD     = %11d\n", nlp);
    r.put("*   TIME ELAPSED (s)             = %11d\n* \n", elapsed);
  }
  r.put("*   OBJECTIVE FUNCTION VALUE\n* \n");
  r.put("*    1)      %s\n* \n", num(pobj).c_str());

  int n = 0, rows = 0;
  rc = KXgetDimensions(m, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
  if (rc) return rc;
  // The LP may hold a different number of rows than the model reports. The row arrays take the
  // larger count so that the getters have room, while the table prints just the first rows
  // entries.
  const int mAll = mdl_lp_row_count(m) > rows ? mdl_lp_row_count(m) : rows;
  std::vector<double> dj(static_cast<std::size_t>(n) + 1), slack(static_cast<std::size_t>(mAll) + 1),
      dual(slack.size());
  std::vector<int> cbas(static_cast<std::size_t>(n) + 1), rbas(static_cast<std::size_t>(mAll) + 1);
  // A failure is remembered instead of returned: the table is still written, with NON in place of
  // each reduced cost.
  const bool djFailed = (interior ? KXgetSolution(m, KX_SOLUTION_REDCOST_IPM, dj.data())
                                  : KXgetReducedCosts(m, dj.data())) != 0;
  // The basis column appears for type 0 and a purely linear model, since class_word yields "LP"
  // for that type only when no other class applies. KXgetBasis comes last in the chain and is not
  // called for other models.
  const bool basis = r.type == 0 && std::strcmp(word, "LP") == 0 &&
                     KXgetBasis(m, cbas.data(), rbas.data()) == 0;

  r.heading("VARIABLES");
  if (basis) r.put(" %22s   %22s  %22s\n\n", "VALUE", "REDUCED COST", "BASIS STATUS");
  else r.put(" %22s   %22s   \n\n", "VALUE", "REDUCED COST");
  const double *x = interior ? s->padIpmX : s->padX;
  for (int j = 0; j < n; ++j) {
    r.valueLine(r.col(j));
    char nonText[32];
    std::snprintf(nonText, sizeof nonText, "%22s", "NON");
    // The strings returned by num are temporaries that live until the end of this whole call, so
    // their c_str() pointers are still valid while put formats them.
    r.put(" %.22s   %.22s   %22s\n", num(x ? x[j] : 0.0).c_str(),
          djFailed ? nonText : num(dj[j]).c_str(), basis ? basis_text(cbas[j]) : "");
  }
  r.put("\n");
  r.heading("CONSTRAINTS");
  if (basis) r.put("%22s   %22s   %22s\n\n", "SLACK OR SURPLUS", "DUAL PRICES", "BASIS STATUS");
  else r.put("%22s   %22s   \n\n", "SLACK OR SURPLUS", "DUAL PRICES");
  if (rows > 0) {
    rc = interior ? KXgetSolution(m, KX_SOLUTION_SLACK_IPM, slack.data())
                  : KXgetSlacks(m, slack.data());
    if (rc) return rc;
    // When the reduced costs could not be had, the duals are not requested at all and the column
    // shows NON. Missing slacks, by contrast, end the section with an error just above.
    bool dualFailed = djFailed;
    if (!dualFailed)
      dualFailed = (interior ? KXgetSolution(m, KX_SOLUTION_DUAL_IPM, dual.data())
                             : KXgetDualSolution(m, dual.data())) != 0;
    for (int i = 0; i < rows; ++i) {
      r.valueLine(r.row(i, false));
      char nonText[32];
      std::snprintf(nonText, sizeof nonText, "%22s", "NON");
      r.put(" %.22s   %.22s   %22s\n", num(slack[i]).c_str(),
            dualFailed ? nonText : num(dual[i]).c_str(), basis ? basis_text(rbas[i]) : "");
    }
  }
  int style = 0;
  rc = KXgetModelIntParameter(m, KX_IPARAM_SOL_REPORT_STYLE, &style);
  if (rc) return rc;
  if (style == 2) return write_ranges(r, n, rows);
  return 0;
}

// Returns the error to report; *kept is set for a failed dual computation, whose code
// ends the report after the tables.
int mip_section(Report &r, const char *word, int *kept) {
  KXmodel m = r.m;
  const MipSolution *s = m->pMipSolution;
  const int st = s->nMipStatus;
  // Other statuses are turned away before anything of this section is written. write_report has
  // already checked that pMipSolution is not null.
  if (!(st == 1 || st == 2 || st == 3 || st == 4 || st == 5 || st == 8)) return kNotAvailable;
  if (m->pszTitle) r.put("*  PROBLEM NAME     %s\n* \n", m->pszTitle);
  else r.put("*  PROBLEM NAME\n* \n");
  double obj = 0.0, sim = 0.0, bar = 0.0, nlp = 0.0;
  int lps = 0, branches = 0;
  // Filled by position: the order of the twelve addresses passed below must agree with the order
  // of labels, because the printing loop pairs cuts[k] with labels[k].
  int cuts[12] = {0};
  int rc = KXgetCurrentMIPSolutionInfo(m, nullptr, &obj, nullptr, &sim, &bar, &nlp, &lps, &branches,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, &cuts[0],
                                       &cuts[1], &cuts[2], &cuts[3], &cuts[4], &cuts[5], &cuts[6],
                                       &cuts[7], &cuts[8], &cuts[9], &cuts[10], &cuts[11]);
  if (rc) return rc;
  bool block = false;
  switch (st) {
    case 1:
    case 2:
      r.put("*   %s GLOBAL OPTIMUM FOUND\n* \n", word);
      block = true;
      break;
    case 8:
      r.put("*   %s LOCAL OPTIMUM FOUND\n* \n", word);
      block = true;
      break;
    case 3: r.put("*   %s SOLUTION INFEASIBLE\n* \n", word); break;
    case 4: r.put("*   %s SOLUTION UNBOUNDED\n* \n", word); break;
    default: r.put("*   %s SOLUTION MAY BE NONOPTIMAL\n* \n", word); break;
  }
  if (block) {
    // The counts of the twelve cut classes, in the order of the information getter
    // (its first count is the number of contra cuts).
    static const char *const labels[12] = {
        "NUMBER OF CONTRA CUTS           ", "NUMBER OF OBJECTIVE CUTS        ",
        "NUMBER OF GUB CUTS              ", "NUMBER OF LIFTING CUTS          ",
        "NUMBER OF FLOW COVER CUTS       ", "NUMBER OF GOMORY CUTS           ",
        "NUMBER OF GCD CUTS              ", "NUMBER OF CLIQUE CUTS           ",
        "NUMBER OF DISAGGREGATION CUTS   ", "NUMBER OF PLANT LOCATION CUTS   ",
        "NUMBER OF LATTICE CUTS          ", "NUMBER OF COEFF. REDUCTION CUTS "};
    r.put("*   ITERATIONS BY SIMPLEX METHOD    = %11g\n", sim);
    r.put("*   ITERATIONS BY BARRIER METHOD    = %11g\n", bar);
    r.put("*   ITERATIONS BY NLP METHOD        = %11g\n", nlp);
    r.put("*   TOTAL BRANCHES CREATED          = %11d\n", branches);
    r.put("*   TOTAL NUMBER OF LPs SOLVED      = %11d\n", lps);
    // Wider than int, so that the sum of twelve int counts cannot overflow.
    long long total = 0;
    for (int k = 0; k < 12; ++k) {
      r.put("*   %s= %11d\n", labels[k], cuts[k]);
      total += cuts[k];
    }
    r.put("*   TOTAL NUMBER OF CUTS GENERATED  = %11lld\n* \n", total);
  }
  r.put("*   OBJECTIVE FUNCTION VALUE\n* \n");
  r.put("*    1)      %s\n* \n", num(obj).c_str());

  const int n = m->nVars, rows = m->nCons;
  const int mAll = mdl_lp_row_count(m) > rows ? mdl_lp_row_count(m) : rows;
  std::vector<double> dj(static_cast<std::size_t>(n) + 1), dual(static_cast<std::size_t>(mAll) + 1),
      slack(dual.size());
  r.heading("VARIABLES");
  r.put("%22s   %22s\n\n", "VALUE", "REDUCED COST");
  int dualSetting = 0;
  rc = KXgetModelIntParameter(m, KX_IPARAM_MIP_DUAL_SOLUTION, &dualSetting);
  if (rc) return rc;
  // With any other setting dual and dj keep their initial zeros, and the tables print zeros for
  // them.
  if (dualSetting == 1) {
    r.log("\nComputing dual solution.\n\n");
    rc = KXgetDualMIPsolution(m, 0, dual.data(), dj.data(), nullptr, nullptr);
    if (rc) {
      r.put("\n*  Error %d in computing dual solution.\n", rc);
      r.put("*  Computation of dual solution is skipped.\n* \n");
      *kept = rc;
      // The failed call may have stored part of its results, so both arrays are reset before
      // printing. The section then carries on, and the code in *kept becomes the result of the
      // report if nothing else fails.
      std::fill(dj.begin(), dj.end(), 0.0);
      std::fill(dual.begin(), dual.end(), 0.0);
    }
  }
  for (int j = 0; j < n; ++j) {
    r.valueLine(r.col(j));
    // Columns beyond the stored vector print as zero, so a solution shorter than the model is not
    // read past its end.
    const double v = s->padX && j < s->nXLen ? s->padX[j] : 0.0;
    r.put(" %.22s   %.22s\n", num(v).c_str(), num(dj[j]).c_str());
  }
  r.put("\n");
  r.heading("CONSTRAINTS");
  r.put("%22s   %22s\n\n", "SLACK OR SURPLUS", "DUAL PRICES");
  // An error here is not passed on; the table simply keeps its heading and has no rows. That
  // happens for status 3 or 4, for which this section runs but sol_get_mip_slacks gives no slacks.
  if (sol_get_mip_slacks(m, slack.data()) == 0) {
    for (int i = 0; i < rows; ++i) {
      r.valueLine(r.row(i, true));
      r.put(" %.22s   %.22s\n", num(slack[i]).c_str(), num(dual[i]).c_str());
    }
  }
  return 0;
}

int write_report(KXmodel m, const char *fileName, int type) {
  if (!m || !fileName) return KXERR_ILLEGAL_NULL_POINTER;
  int lp = 0, nlp = 0, mip = 0;
  int rc = KXgetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, &lp);
  if (!rc) rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_PRINTLEVEL, &nlp);
  if (!rc) rc = KXgetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, &mip);
  if (rc) return rc;
  Report r;
  r.m = m;
  r.type = type;
  // One positive level among the three is enough to switch the log on, provided the others do not
  // cancel it in the sum.
  r.logOn = lp + nlp + mip > 0;
  r.log("\n\nWriting model solution.\n");
  // Logs the code with its message and hands it back, so an early exit is one return statement. Up
  // to the opening of the file this is how errors are reported; an existing file of that name is
  // not yet touched.
  auto fail = [&](int code) {
    char msg[ERR_MESSAGE_MAX + 8] = {0};
    KXgetErrorMessage(m->pEnv, code, msg);
    r.log("\nError %d: %s\n", code, msg);
    return code;
  };

  if (((type == 0 || type == 2) && !m->pSolution) || (type == 1 && !m->pMipSolution))
    return fail(kNotAvailable);
  int n = 0, rows = 0, linear = 0, quad = 0, coneNz = 0, nlRows = 0, nlObj = 0, colText = 0,
      rowText = 0;
  rc = KXgetDimensions(m, &n, &rows, nullptr, &linear, &quad, &coneNz, &nlRows, &nlObj, &colText,
                       &rowText, nullptr);
  if (rc) return fail(rc);
  const char *word = class_word(type, linear, nlRows, nlObj, quad, coneNz);
  bool interior = false;
  if (type == 2 && linear > 0) {
    int ipmSol = 0;
    rc = KXgetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, &ipmSol);
    if (rc) return fail(rc);
    // A barrier request reads the barrier fields when this parameter is 0. Otherwise lp_section
    // uses the ordinary primal fields, although the type remains 2.
    interior = ipmSol == 0;
  }
  try {
    // Must come before the first colName or rowName call. The reported name text sizes plus 300
    // spare bytes set the room for a single name.
    r.nameBuf.assign(static_cast<std::size_t>(colText > rowText ? colText : rowText) + 300, '\0');
  } catch (const std::bad_alloc &) {
    return fail(KXERR_NOT_ENOUGH_MEMORY);
  }
  // The width is found in a pass over all names before anything is printed. Starting at 8 covers
  // the generated names; a longest name of 12 gives W = 17, and without longer names W is 13.
  std::size_t longest = 8;
  std::string name;
  for (int j = 0; j < n; ++j)
    if (r.colName(j, name) && name.size() > longest) longest = name.size();
  for (int i = 0; i < rows; ++i)
    if (r.rowName(i, name) && name.size() > longest) longest = name.size();
  r.W = static_cast<int>(longest) + 5;

  TextOutFile out;
  if (const int openRc = out.open(fileName)) return fail(openRc);
  r.fp = out.fp;
  banner(r);
  int kept = 0;
  if (!word) {
    r.put("\n*  UNKNOWN MODEL\n");
    rc = kNotAvailable;
  } else if (type == 1) {
    rc = mip_section(r, word, &kept);
  } else {
    rc = lp_section(r, word, interior);
  }
  // An error from the section itself takes precedence over the dual computation's code.
  if (!rc) rc = kept;
  if (rc) {
    char msg[ERR_MESSAGE_MAX + 8] = {0};
    KXgetErrorMessage(m->pEnv, rc, msg);
    r.put("\n*  Error %d occured while writing solution report.\n", rc);
    r.put("*  Error Message: %s.\n", msg);
    // Called for its log line alone; the function goes on so that the end marker is written and
    // the file closed.
    fail(rc);
  }
  r.put("\n* END OF REPORT\n");
  const int closed = out.close();
  // A failure to close counts when everything before it succeeded; otherwise the earlier error is
  // returned.
  return rc ? rc : closed;
}

}  // namespace

// Vectors and strings throughout the report can throw, so exceptions are turned into error codes
// here and do not reach the caller.
int sol_write_report(KXmodel model, const char *fileName, int type) {
  try {
    return write_report(model, fileName, type);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

int sol_get_mip_slacks(KXmodel m, double *padSlack) {
  if (!m || !padSlack) return KXERR_ILLEGAL_NULL_POINTER;
  const MipSolution *s = m->pMipSolution;
  // Every check comes before the first write, so padSlack is unchanged when an error is returned.
  if (!s || !(s->nMipStatus == 1 || s->nMipStatus == 5 || s->nMipStatus == 8)) return kNotAvailable;
  if (m->nLoadState == KX_STATUS_UNLOADED || !s->padX || s->nXLen < m->nVars) return kNotAvailable;
  for (int i = 0; i < m->nCons; ++i) padSlack[i] = m->padB ? m->padB[i] : 0.0;
  // The matrix is stored by columns, so each column's contribution is subtracted from the rows it
  // touches. With right-hand side 10, coefficients 2 and 3 and values 1 and 2, the slack goes 10,
  // 8, 2. The sign is not adjusted to the row's sense, so a row whose activity exceeds its
  // right-hand side gets a negative value.
  for (int j = 0; j < m->nVars; ++j) {
    const int beg = m->paiAcols[j];
    const int len = mdl_col_length(m, j);
    for (int p = beg; p < beg + len; ++p) padSlack[m->paiArows[p]] -= m->padAcoef[p] * s->padX[j];
  }
  return 0;
}
