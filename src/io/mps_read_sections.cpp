// MPS reader, second pass: what each header and data line does in each section.
// Every fault of the file gives MPS_FILE_FAULT (2003); the caller records the line.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "io/mps_read.h"

namespace {

constexpr int kFault = MPS_FILE_FAULT;
constexpr int kNoMemory = KXERR_NOT_ENOUGH_MEMORY;
constexpr double kUpperCut = 1e28;  // an UP value above this means no upper bound
// A fraction below this counts as none, so a value a hair above an integer is not rounded.
constexpr double kIntegralTol = 1e-15;
// Eight blanks, the width of the name field in the fixed form.
const char *const kBlankSetName = "        ";  // set name of lines that give none

// Accepts null on either side and is then false, so optional fields can be compared without a test
// of their own.
bool eq(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }

bool is_quad_header(const MpsLine &l) {
  return mps_keyword_is(l, "QSECTION") || mps_keyword_is(l, "QMATRIX") ||
         mps_keyword_is(l, "QUADS") || mps_keyword_is(l, "QUADOBJ");
}

// A name that is already a row, the objective or a dropped free row.
bool row_name_taken(MpsReader &r, const char *name) {
  // The three places together hold every row name read so far, kept free rows being in the row
  // table. Without the check on all three, a later reference to the name could mean two different
  // rows.
  return r.rows.find(name) >= 0 || r.dropped.find(name) >= 0 ||
         (r.hasObj && r.objName == name);
}

// ---- Section changes --------------------------------------------------------

int change_state(MpsReader &r, int next) {
  // The last cone has no following header to close it, so leaving the section does. On a fault the
  // state stays at the cone section.
  if (r.state == MPS_CONE && next != MPS_CONE) {
    const int rc = mps_leave_cone_section(r);
    if (rc) return rc;
  }
  // Quadratic blocks have to stand together. QSECTION, RHS and then QSECTION again is a fault,
  // because quadLeft was set on the way to RHS.
  if (r.state == MPS_QUADRATIC && next != MPS_QUADRATIC) r.quadLeft = true;
  if (next == MPS_QUADRATIC && r.state != MPS_QUADRATIC && r.quadLeft) return kFault;
  r.state = next;
  return 0;
}

// Row of the terms that follow a quadratic header: a row index, -1 for the objective,
// -2 for a dropped free row.
int quad_header_row(MpsReader &r, int *row) {
  const MpsLine &l = r.line;
  const char *arg = l.nArgs > 0 ? l.args[0] : nullptr;
  // QUADS and QUADOBJ always mean the objective, and an argument after them is ignored. QMATRIX
  // means the objective when it names no row.
  const bool named = mps_keyword_is(l, "QSECTION") || mps_keyword_is(l, "QMATRIX");
  if (!named || (!arg && mps_keyword_is(l, "QMATRIX"))) {
    *row = -1;
    return 0;
  }
  if (!arg) return kFault;  // QSECTION needs its row
  // Terms under a dropped row are still read and checked line by line; they carry row -2 and
  // build_quadratic leaves them out.
  const int i = r.rows.find(arg);
  if (i >= 0)
    *row = i;
  else if (r.hasObj && r.objName == arg)
    *row = -1;
  else if (r.dropped.find(arg) >= 0)
    *row = -2;
  else
    return kFault;
  return 0;
}

int enter_quadratic(MpsReader &r) {
  int row = -1;
  // The row is resolved before the state changes, so a header with an unknown row leaves both the
  // state and the current row alone.
  int rc = quad_header_row(r, &row);
  if (rc) return rc;
  rc = change_state(r, MPS_QUADRATIC);
  if (rc) return rc;
  r.qCurrentRow = row;
  return 0;
}

// Closes the cone being read: a quadratic cone needs a member, a rotated one two.
int close_cone(MpsReader &r) {
  if (r.coneType.empty()) return 0;
  // Members are stored in one list for all cones, so the open cone's length is what was added
  // since its start. With starts {0, 3} and 4 members the last cone has 1, enough for 'Q' but not
  // for 'R'.
  const int len = static_cast<int>(r.coneMember.size()) - r.coneStart.back();
  if (len < (r.coneType.back() == 'Q' ? 1 : 2)) return kFault;
  return 0;
}

// CSECTION header: name, an unused value and the type, in the free form only.
int cone_header(MpsReader &r) {
  const MpsLine &l = r.line;
  // Four tokens are the keyword and three arguments. tokens is tested as well because nArgs stops
  // at three even when the line holds more.
  if (r.fixedForm || l.tokens != 4 || l.nArgs != 3) return kFault;
  // Checks the cone before this one, and must come before the new type is pushed, since close_cone
  // looks at the last entry.
  int rc = close_cone(r);
  if (rc) return rc;
  const int k = r.cones.insert(l.args[0]);
  if (k == -2) return kNoMemory;
  if (k < 0) return kFault;
  char type;
  if (eq(l.args[2], "QUAD"))
    type = 'Q';
  else if (eq(l.args[2], "RQUAD"))
    type = 'R';
  else
    return kFault;
  r.coneType.push_back(type);
  // Members that follow are appended from here on; the start of the next cone, or the total, ends
  // the range.
  r.coneStart.push_back(static_cast<int>(r.coneMember.size()));
  return 0;
}

int enter_cone(MpsReader &r) {
  int rc = change_state(r, MPS_CONE);
  if (rc) return rc;
  return cone_header(r);
}

// The state is the section being read, and each case lists the headers that may follow it. Going
// back to ROWS or COLUMNS is not possible, and the column code depends on that.
int header_line(MpsReader &r) {
  const MpsLine &l = r.line;
  auto is = [&l](const char *w) { return mps_keyword_is(l, w); };
  switch (r.state) {
    case MPS_EXPECT_NAME:
      if (!is("NAME")) return kFault;
      if (l.nArgs > 0) {
        r.title = l.args[0];
        r.hasTitle = true;
      }
      r.state = MPS_AFTER_NAME;
      return 0;
    case MPS_AFTER_NAME:
      if (is("ROWS")) {
        // Minimising is the default when no OBJSENSE section came first. On the way through
        // OBJSENSE the value set by sense_line must stay, so it is not set there.
        r.objSense = KX_MIN;
        r.state = MPS_ROWS;
        return 0;
      }
      if (is("OBJSENSE")) {
        r.state = MPS_OBJSENSE;
        return 0;
      }
      return kFault;
    case MPS_OBJSENSE:
      // An OBJSENSE section without its data line is a fault.
      if (is("ROWS") && r.senseRead) {
        r.state = MPS_ROWS;
        return 0;
      }
      return kFault;
    case MPS_ROWS:
      if (!is("COLUMNS")) return kFault;
      r.state = MPS_COLUMNS;
      return 0;
    case MPS_COLUMNS:
      if (is("RHS")) return change_state(r, MPS_RHS);
      if (is_quad_header(l)) return enter_quadratic(r);
      if (is("CSECTION")) return enter_cone(r);
      return kFault;
    case MPS_RHS:
      if (is("RANGES")) return change_state(r, MPS_RANGES);
      if (is("BOUNDS")) return change_state(r, MPS_BOUNDS);
      if (is_quad_header(l)) return enter_quadratic(r);
      if (is("CSECTION")) return enter_cone(r);
      if (is("ENDATA")) return change_state(r, MPS_ENDATA);
      return kFault;
    case MPS_RANGES:
      if (is("BOUNDS")) return change_state(r, MPS_BOUNDS);
      if (is_quad_header(l)) return enter_quadratic(r);
      if (is("CSECTION")) return enter_cone(r);
      if (is("ENDATA")) return change_state(r, MPS_ENDATA);
      return 0;  // other headers inside RANGES are passed over
    case MPS_BOUNDS:
      if (is_quad_header(l)) return enter_quadratic(r);
      if (is("CSECTION")) return enter_cone(r);
      if (is("ENDATA")) return change_state(r, MPS_ENDATA);
      return kFault;
    case MPS_QUADRATIC:
      if (is("QSECTION")) {
        if (l.nArgs == 0) return kFault;
        // The state does not change, so the row is switched directly and the terms that follow
        // belong to the new one.
        return quad_header_row(r, &r.qCurrentRow);
      }
      // Only QSECTION switches the row inside a block.  Another block header, with or
      // without a row, is refused: passing over a bare QUADOBJ or QMATRIX would put the
      // objective's terms that follow into the row of the block before.
      if (is("CSECTION") || is("QMATRIX") || is("QUADS") || is("QUADOBJ")) return kFault;
      if (is("RHS")) return change_state(r, MPS_RHS);
      if (is("RANGES")) return change_state(r, MPS_RANGES);
      if (is("BOUNDS")) return change_state(r, MPS_BOUNDS);
      if (is("ENDATA")) return change_state(r, MPS_ENDATA);
      return 0;
    case MPS_CONE:
      if (is("CSECTION")) return cone_header(r);
      if (is("RHS")) return change_state(r, MPS_RHS);
      if (is("RANGES")) return change_state(r, MPS_RANGES);
      if (is("BOUNDS")) return change_state(r, MPS_BOUNDS);
      if (is("ENDATA")) return change_state(r, MPS_ENDATA);
      // Quadratic headers end here too. If another section stands between cones and quadratic
      // terms, the headers pass, and build refuses the combination instead.
      return kFault;
    default:
      return kFault;
  }
}

// ---- Data lines ---------------------------------------------------------------

int sense_line(MpsReader &r) {
  const char *f = r.line.field[1];
  // Compares three letters, so MAXIMIZE and MINIMIZE work as well; lower case does not.
  if (f && std::strncmp(f, "MAX", 3) == 0)
    r.objSense = KX_MAX;
  else if (f && std::strncmp(f, "MIN", 3) == 0)
    r.objSense = KX_MIN;
  else
    return kFault;
  r.senseRead = true;
  return 0;
}

int row_line(MpsReader &r) {
  const MpsLine &l = r.line;
  if (l.count != 2 || !l.field[0] || !l.field[1]) return kFault;
  const char *t = l.field[0];
  // The fixed form gives two characters, with the type in either one, as in " N" or "N ".
  // Lower-case types are accepted.
  const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0] == ' ' ? t[1] : t[0])));
  const char *name = l.field[1];
  if (type == 'E' || type == 'G' || type == 'L' || type == 'N') {
    // nSeenN grows with each N row, and the one reached when it equals objOrdinal becomes the
    // objective. With nSeenN at 0 and objOrdinal 1, the first N row is passed by and the second is
    // chosen.
    const bool objective = type == 'N' && !r.hasObj && r.nSeenN == r.objOrdinal;
    const bool dropped = type == 'N' && !objective && !r.keepFreeRows;
    if (row_name_taken(r, name)) return kFault;
    if (objective) {
      r.objName = name;
      r.hasObj = true;
    } else if (dropped) {
      if (r.dropped.insert(name) == -2) return kNoMemory;
    } else {
      if (r.rows.count() >= INT_MAX - 1) return kNoMemory;
      // The table index of the row is also its index in the four vectors below, so each new row
      // has to extend all of them.
      if (r.rows.insert(name) == -2) return kNoMemory;
      r.rowType.push_back(type);
      r.rhs.push_back(0.0);
      r.range.push_back(0.0);
      r.rangeCount.push_back(0);
    }
    if (type == 'N') ++r.nSeenN;
    return 0;
  }
  return kFault;
}

// One entry of a COLUMNS line for column j.
int column_entry(MpsReader &r, int j, const char *rowName, double value) {
  const int i = r.rows.find(rowName);
  if (i >= 0) {
    // Entry positions are stored as int in colStart, so their number has to stay within that
    // range.
    if (r.entryRow.size() >= static_cast<std::size_t>(INT_MAX - 1)) return kNoMemory;
    r.entryRow.push_back(i);
    r.entryValue.push_back(value);
    return 0;
  }
  if (r.hasObj && r.objName == rowName) {
    // A second cost for the same column replaces the first, unlike the entries of ordinary rows,
    // where build keeps the first.
    r.cost[j] = value;
    return 0;
  }
  // Entries in dropped free rows are passed over; a name that is no row at all is a fault.
  return r.dropped.find(rowName) >= 0 ? 0 : kFault;
}

int open_set(MpsReader &r, int type) {
  if (r.openSet >= 0) return 0;  // sets do not nest: the open one keeps collecting
  r.setType.push_back(static_cast<unsigned char>(type));
  r.openSet = static_cast<int>(r.setType.size()) - 1;
  return 0;
}

int marker_line(MpsReader &r) {
  const char *word = r.line.field[4];
  if (eq(word, "'SOSEND'")) {
    r.openSet = -1;
    return 0;
  }
  // A marker without S1 or S2 gives no set type of its own, so it follows from the reading option:
  // 1 under the binary default, otherwise 3.
  if (eq(word, "'SOSORG'")) return open_set(r, r.binaryDefault ? 1 : 3);
  // The value 2 makes new_column create 'Z' columns, the integer-marked ones that may still become
  // binary. Any other word, 'INTEND' among them, ends the integer marking.
  if (eq(word, "'INTORG'"))
    r.intMarker = r.binaryDefault ? 2 : 1;
  else
    r.intMarker = 0;
  return 0;
}

int new_column(MpsReader &r, const char *name) {
  if (r.cols.count() >= INT_MAX - 1) return kNoMemory;
  const int j = r.cols.insert(name);
  if (j == -2) return kNoMemory;
  if (j < 0) return kFault;  // a column comes back after other columns
  // The column's entries start at the current end of the entry list. This holds because the
  // entries of one column are read in one run.
  r.colStart.push_back(static_cast<int>(r.entryRow.size()));
  r.cost.push_back(0.0);
  const char type = r.intMarker == 1 ? 'I' : r.intMarker == 2 ? 'Z' : 'C';
  r.colType.push_back(type);
  r.lower.push_back(0.0);
  // A 'Z' column starts with the bounds [0, 1]; if no bound line changes them, build turns it into
  // a binary.
  r.upper.push_back(type == 'Z' ? 1.0 : r.infinity);
  r.scOrder.push_back(0);
  r.scLower.push_back(0.0);
  // A column joins the set that is open when its first line is read.
  if (r.openSet >= 0) {
    r.memberCol.push_back(j);
    r.memberSet.push_back(r.openSet);
  }
  r.prevColumn = name;
  r.inColumn = true;
  return 0;
}

int column_line(MpsReader &r) {
  const char *const *f = r.line.field;
  if (!f[0] && eq(f[2], "'MARKER'")) return marker_line(r);
  // In COLUMNS, field 1 is used by the markers of typed sets alone; any other content there is a
  // fault.
  if (f[0]) {
    const bool s1 = eq(f[0], "S1"), s2 = eq(f[0], "S2");
    if (!(s1 || s2) || !eq(f[2], "'MARKER'")) return kFault;
    if (eq(f[4], "'SOSEND'")) {
      r.openSet = -1;
      return 0;
    }
    if (eq(f[4], "'SOSORG'")) return open_set(r, s1 ? 1 : 2);
    return kFault;
  }
  if (!f[1] || !f[2] || !f[3]) return kFault;
  // The second row name and its value come together or not at all.
  if ((f[4] == nullptr) != (f[5] == nullptr)) return kFault;
  double v1 = 0.0, v2 = 0.0;
  // Both numbers are read before the column is created, so a line with a bad number adds nothing.
  if (!mps_parse_number(f[3], &v1)) return kFault;
  if (f[5] && !mps_parse_number(f[5], &v2)) return kFault;
  // Consecutive lines with the same name continue one column. When a name returns after another
  // column, new_column finds it in the table and reports a fault.
  if (!r.inColumn || r.prevColumn != f[1]) {
    const int rc = new_column(r, f[1]);
    if (rc) return rc;
  }
  // The column being read is the last one in the table, since COLUMNS adds columns through
  // new_column alone.
  const int j = r.cols.count() - 1;
  int rc = column_entry(r, j, f[2], v1);
  if (!rc && f[4]) rc = column_entry(r, j, f[4], v2);
  return rc;
}

// Set name of an RHS, RANGES or BOUNDS line: true when the line belongs to the first
// set of its section (which it then names when it is the first line).
bool first_set(const char *field, bool *has, std::string *name) {
  const char *set = field ? field : kBlankSetName;
  if (!*has) {
    *name = set;
    *has = true;
    return true;
  }
  // Lines of any further set are skipped: after a first line for RHS1, one for RHS2 has no effect,
  // and its numbers are not even read.
  return *name == set;
}

int rhs_line(MpsReader &r) {
  const char *const *f = r.line.field;
  if (!f[2] || !f[3]) return kFault;
  if (!first_set(f[1], &r.hasRhsName, &r.rhsName)) return 0;
  if ((f[4] == nullptr) != (f[5] == nullptr)) return kFault;
  // Fields 3 and 4 hold the first pair, fields 5 and 6 the second, so k steps over the names at
  // indices 2 and 4.
  for (int k = 2; k <= 4; k += 2) {
    if (!f[k]) break;
    double v = 0.0;
    if (!mps_parse_number(f[k + 1], &v)) return kFault;
    const int i = r.rows.find(f[k]);
    if (i >= 0) {
      r.rhs[i] = v;
    } else if (r.hasObj && r.objName == f[k]) {
      // The right-hand side of the objective is its constant with the opposite sign: a value of 5
      // gives a constant of -5.
      r.objConst = -v;
      r.log(1,
            "\nMPS Warning: Objective function has a constant term of %g\nMPS Warning: KAVOR API "
            "accounts for this term when reporting the objective value.\nMPS Warning: "
            "Third-party solvers may ignore such constant terms.\n",
            r.objConst);
    } else if (r.dropped.find(f[k]) < 0) {
      return kFault;
    }
  }
  return 0;
}

int range_line(MpsReader &r) {
  const char *const *f = r.line.field;
  if (!f[2] || !f[3]) return 0;  // a line without its row or value is passed over
  if (!first_set(f[1], &r.hasRngName, &r.rngName)) return 0;
  if ((f[4] == nullptr) != (f[5] == nullptr)) return kFault;
  for (int k = 2; k <= 4; k += 2) {
    if (!f[k]) break;
    double v = 0.0;
    if (!mps_parse_number(f[k + 1], &v)) return kFault;
    // The objective and dropped rows take no range.  A kept free row keeps the value
    // it is given, but stays free: a range does not limit it.
    const int i = r.rows.find(f[k]);
    if (i < 0) return kFault;
    r.range[i] = v;
    // The count lets build tell a range given as 0 from no range. A repeated range replaces the
    // value before it.
    ++r.rangeCount[i];
  }
  return 0;
}

int bound_line(MpsReader &r) {
  const char *const *f = r.line.field;
  if (!f[0]) return kFault;
  if (!first_set(f[1], &r.hasBndName, &r.bndName)) return 0;
  if (!f[2]) return kFault;
  // A name that COLUMNS did not contain becomes a new continuous column without matrix entries.
  const int j = mps_column_index(r, f[2]);
  if (j < 0) return kNoMemory;
  double v = 0.0;
  // Without a value v stays 0; FR, MI, PL and BV do not use it.
  if (f[3] && !mps_parse_number(f[3], &v)) return kFault;

  const char *t = f[0];
  auto is = [t](const char *w) { return t[0] == w[0] && t[1] == w[1]; };
  // Taken before this line acts. A column that is already semicontinuous accepts just LO, LI and a
  // further SC.
  const bool sc = r.scOrder[j] > 0;
  const double inf = r.infinity;
  char &type = r.colType[j];
  // Under the binary default, setting a bound makes an integer-marked column general.
  auto general = [&type]() {
    if (type == 'Z') type = 'I';
  };
  if (is("UP")) {
    if (sc) return kFault;
    r.upper[j] = v > kUpperCut ? 1e30 : v;
    general();
  } else if (is("LO")) {
    if (sc) {
      // On a semicontinuous column LO sets the lower end of the nonzero range, while the ordinary
      // lower bound stays 0.
      if (v < 0) return kFault;
      r.scLower[j] = v;
    } else {
      r.lower[j] = v;
    }
    general();
  } else if (is("FX")) {
    if (sc) return kFault;
    r.lower[j] = r.upper[j] = v;
    general();
  } else if (is("FR")) {
    if (sc) return kFault;
    r.lower[j] = -inf;
    r.upper[j] = inf;
    general();
  } else if (is("MI")) {
    if (sc) return kFault;
    r.lower[j] = -inf;
    general();
  } else if (is("PL")) {
    if (sc) return kFault;
    r.upper[j] = inf;
    general();
  } else if (is("BV")) {
    if (sc) return kFault;
    r.lower[j] = 0.0;
    r.upper[j] = 1.0;
    type = 'B';
  } else if (is("LI")) {
    // LI and UI round outwards, so no integer of the given interval is lost: LI 2.7 gives 2, LI
    // -2.5 gives -3 and UI 2.3 gives 3.
    const double down = std::floor(v);
    const double value = v - down >= kIntegralTol ? down : v;
    if (sc) {
      // A semicontinuous column keeps its own lower bound at 0; the integer lower
      // bound is its semicontinuous lower bound.
      if (v < 0) return kFault;
      r.scLower[j] = value;
    } else {
      r.lower[j] = value;
    }
    type = 'I';
  } else if (is("UI")) {
    if (sc) return kFault;
    r.upper[j] = v - std::floor(v) >= kIntegralTol ? std::ceil(v) : v;
    type = 'I';
  } else if (is("SC")) {
    if (v < 0) return kFault;
    // An upper bound of 0 leaves nothing but 0, so the column is fixed there and is no longer
    // semicontinuous.
    if (v == 0.0) {
      r.lower[j] = r.upper[j] = 0.0;
      r.scOrder[j] = 0;
    } else {
      r.upper[j] = v;
      r.lower[j] = 0.0;
      // The semicontinuous lower bound starts at the smaller of v and 1: SC 0.5 gives 0.5, SC 10
      // gives 1. This replaces what earlier lines set, so an LO or LI line takes effect only after
      // the SC line.
      r.scLower[j] = v < 1.0 ? v : 1.0;
      // A repeated SC line keeps the column's first order number, which decides its place in the
      // model's list.
      if (!sc) r.scOrder[j] = ++r.scCounter;
    }
  }
  return 0;
}

int term_line(MpsReader &r) {
  const char *const *f = r.line.field;
  if (!f[1] || !f[2] || !f[3] || !f[2][0]) return kFault;
  const int j1 = mps_column_index(r, f[1]);
  if (j1 < 0) return kNoMemory;
  const int j2 = mps_column_index(r, f[2]);
  if (j2 < 0) return kNoMemory;
  double v = 0.0;
  if (!mps_parse_number(f[3], &v)) return kFault;
  if (r.qRow.size() >= static_cast<std::size_t>(INT_MAX - 1)) return kNoMemory;
  r.qRow.push_back(r.qCurrentRow);
  // Stored with the larger index first, so the order of the two names in the file does not matter.
  // build_quadratic turns the pair round for the model.
  r.qCol1.push_back(j1 > j2 ? j1 : j2);
  r.qCol2.push_back(j1 > j2 ? j2 : j1);
  r.qValue.push_back(v);
  return 0;
}

int member_line(MpsReader &r) {
  const MpsLine &l = r.line;
  if (l.count != 1 || !l.field[0] || r.coneType.empty()) return kFault;
  const int j = mps_column_index(r, l.field[0]);
  if (j < 0) return kNoMemory;
  if (r.coneMember.size() >= static_cast<std::size_t>(INT_MAX - 1)) return kNoMemory;
  // Membership in more than one cone is not checked here; build does that when all members are
  // known.
  r.coneMember.push_back(j);
  return 0;
}

}  // namespace

int mps_leave_cone_section(MpsReader &r) { return close_cone(r); }

// Returns the index, or a negative value when there is no room. It may add a column, so it must
// not be called while COLUMNS is being read: column_line takes the last column of the table as the
// current one.
int mps_column_index(MpsReader &r, const char *name) {
  const int found = r.cols.find(name);
  if (found >= 0) return found;
  if (r.cols.count() >= INT_MAX - 1) return -kNoMemory;
  const int j = r.cols.insert(name);
  if (j < 0) return -kNoMemory;
  // Starting at the total number of entries makes the new column empty. Each per-column vector
  // gets one value here, as in new_column, so that all stay in step with the table.
  r.colStart.push_back(static_cast<int>(r.entryRow.size()));
  r.cost.push_back(0.0);
  r.colType.push_back('C');
  r.lower.push_back(0.0);
  r.upper.push_back(r.infinity);
  r.scOrder.push_back(0);
  r.scLower.push_back(0.0);
  return j;
}

int mps_handle_line(MpsReader &r) {
  // Headers are handled first, whatever the section; the state then decides how the fields of a
  // data line are read.
  if (r.line.header) return header_line(r);
  switch (r.state) {
    case MPS_OBJSENSE: return sense_line(r);
    case MPS_ROWS: return row_line(r);
    case MPS_COLUMNS: return column_line(r);
    case MPS_RHS: return rhs_line(r);
    case MPS_RANGES: return range_line(r);
    case MPS_BOUNDS: return bound_line(r);
    case MPS_QUADRATIC: return term_line(r);
    case MPS_CONE: return member_line(r);
    default: return kFault;  // data before ROWS
  }
}
