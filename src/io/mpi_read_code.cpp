// The second pass of the MPI reader: the section state machine and the encoding of the
// instruction lines into code and operand words.  Operands are looked up in the tables
// that the first pass sorted: numbers and strings by binary search, variables by
// binary search in an index sorted by case-folded name, stochastic parameters by name.
// Counts that come from the file are read as 32-bit integers and multiplied in 64 bits,
// and words are stored only as the lines that carry them are read, so that no count
// sizes an array beyond what the file holds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "io/mpi_format.h"
#include "io/mpi_read.h"
#include "nlp/reform/builders.h"

namespace {

// Room left for code words: the instruction count is a 32-bit int.
constexpr size_t kMaxWords = 0x7ffffff0;

// Bytes compared as signed 8-bit values after folding A to Z to a to z.
int folded_cmp(const std::string &a, const char *b) {
  const size_t n = a.size();
  for (size_t k = 0;; ++k) {
    const signed char x = static_cast<signed char>(k < n ? a[k] : '\0');
    const signed char y = static_cast<signed char>(b[k]);
    const signed char fx = (x >= 'A' && x <= 'Z') ? static_cast<signed char>(x + 32) : x;
    const signed char fy = (y >= 'A' && y <= 'Z') ? static_cast<signed char>(y + 32) : y;
    if (fx != fy) return fx < fy ? -1 : 1;
    if (fx == 0) return 0;
  }
}

int find_variable(const MpiReader &r, const char *name) {
  size_t lo = 0, hi = r.varOrder.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = folded_cmp(r.vars[r.varOrder[mid]].name, name);
    if (c == 0) return r.varOrder[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

int find_number(const MpiReader &r, const char *word) {
  double v;
  if (!mpi_number(word, &v)) return -1;
  auto it = std::lower_bound(r.numbers.begin(), r.numbers.end(), v);
  return it != r.numbers.end() && *it == v ? static_cast<int>(it - r.numbers.begin()) : -1;
}

int find_string(const MpiReader &r, const char *word) {
  auto it = std::lower_bound(r.strings.begin(), r.strings.end(), std::string(word));
  return it != r.strings.end() && *it == word ? static_cast<int>(it - r.strings.begin()) : -1;
}

int find_stoc(const MpiReader &r, const char *word) {
  auto it = r.stocIndex.find(word);
  return it == r.stocIndex.end() ? -1 : it->second;
}

int append(MpiReader &r, int word) {
  if (r.code.size() >= kMaxWords) return MPI_FAULT;
  r.code.push_back(word);
  return 0;
}

// Appends the index of an operand, or fails when it is not found.
int append_found(MpiReader &r, int index) { return index < 0 ? MPI_FAULT : append(r, index); }

enum class Lookup { kNumber, kVariable, kString };

int lookup(const MpiReader &r, Lookup kind, const char *word) {
  switch (kind) {
    case Lookup::kNumber: return find_number(r, word);
    case Lookup::kVariable: return find_variable(r, word);
    default: return find_string(r, word);
  }
}

// Reads n element lines and appends the index of each line's first word.
int append_elements(MpiReader &r, long long n, Lookup kind) {
  for (long long k = 0; k < n; ++k) {
    if (!r.next()) return MPI_FAULT;
    const int rc = append_found(r, lookup(r, kind, r.line->words[0]));
    if (rc) return rc;
  }
  return 0;
}

bool sense_word(const char *w) {
  return mpi_begins(w, "KX_MIN") || mpi_begins(w, "KX_MAX") || mpi_begins(w, "MIN") ||
         mpi_begins(w, "MAX") || mpi_begins(w, "MINIMIZE");
}

bool row_type_word(const char *w) {
  return w[0] != '\0' && w[1] == '\0' && std::strchr("LEGN", w[0]) != nullptr;
}

// Encodes one instruction line; *state receives the state it reports.
int parse_code_line(MpiReader &r, int *state) {
  char **w = r.line->words;
  const int nw = r.line->nwords;
  *state = kMpiCode;
  if (nw < 1 || nw > 3) return MPI_FAULT;
  if (mpi_begins(w[0], "CONSTRAINTS")) {
    r.objEnd = static_cast<long long>(r.code.size());
    r.constraintsRead = true;
    *state = kMpiConHeader;
    return 0;
  }
  if (mpi_begins(w[0], "ENDMODEL")) {
    (r.constraintsRead ? r.conEnd : r.objEnd) = static_cast<long long>(r.code.size());
    r.ended = true;
    *state = kMpiEnd;
    return 0;
  }
  // A line that pushes a variable, a string or a stochastic parameter is never a
  // header: its second word is a name, and a name may well be L or begin with MAX.
  const int op = mpi_opcode_of_name(w[0]);
  const MpiOperand form = op < 0 ? MpiOperand::kNone : mpi_operand_form(op);
  const bool pushesName = form == MpiOperand::kVariable || form == MpiOperand::kString ||
                          form == MpiOperand::kStocPar;
  if (w[1] && !pushesName) {
    if (sense_word(w[1])) {
      *state = kMpiObjHeader;
      return 0;
    }
    if (row_type_word(w[1])) {
      *state = kMpiConHeader;
      return 0;
    }
  }
  if (op >= 0) {
    const int rc = append(r, op);
    if (rc) return rc;
  }
  if (!w[1]) return lin_has_operand_word(op) ? MPI_FAULT : 0;
  int n = 0, a = 0, b = 0;
  switch (form) {
    case MpiOperand::kString: return append_found(r, find_string(r, w[1]));
    case MpiOperand::kVariable: return append_found(r, find_variable(r, w[1]));
    case MpiOperand::kNumber: return append_found(r, find_number(r, w[1]));
    case MpiOperand::kStocPar: return append_found(r, find_stoc(r, w[1]));
    case MpiOperand::kNumbers:
    case MpiOperand::kVariables:
    case MpiOperand::kStrings: {
      if (!mpi_integer(w[1], &n) || n < 1) return MPI_FAULT;
      const int rc = append(r, n);
      if (rc) return rc;
      const MpiOperand f = mpi_operand_form(op);
      return append_elements(r, n,
                             f == MpiOperand::kNumbers     ? Lookup::kNumber
                             : f == MpiOperand::kVariables ? Lookup::kVariable
                                                           : Lookup::kString);
    }
    case MpiOperand::kTwoInts:
    case MpiOperand::kLookup: {
      if (!w[2] || !mpi_integer(w[1], &a) || !mpi_integer(w[2], &b)) return MPI_FAULT;
      if (op == EP_VLOOKUP && b != 0 && b != 1) return MPI_FAULT;
      const int rc = append(r, a);
      return rc ? rc : append(r, b);
    }
    case MpiOperand::kOneInt:
      if (!mpi_integer(w[1], &a)) return MPI_FAULT;
      return append(r, a);
    case MpiOperand::kLsq: {
      if (!w[2] || !mpi_integer(w[1], &a) || !mpi_integer(w[2], &b) || a < 0 || b < 0)
        return MPI_FAULT;
      int rc = append(r, a);
      rc = rc ? rc : append(r, b);
      rc = rc ? rc : append_elements(r, a, Lookup::kVariable);
      return rc ? rc : append_elements(r, (static_cast<long long>(a) + 1) * b, Lookup::kNumber);
    }
    default: return MPI_FAULT;  // a second word after an operator that takes none
  }
}

int objective_header(MpiReader &r) {
  char **w = r.line->words;
  if (!w[1]) return MPI_FAULT;
  int sense = 0;
  if (mpi_begins(w[1], "KX_MIN") || mpi_begins(w[1], "MIN") || mpi_begins(w[1], "MINIMIZE"))
    sense = KX_MIN;
  else if (mpi_begins(w[1], "KX_MAX") || mpi_begins(w[1], "MAX") || mpi_begins(w[1], "MAXIMIZE"))
    sense = KX_MAX;
  else
    return MPI_FAULT;
  int property = 0;
  if (w[2] && (property = mpi_property_of_tag(w[2])) < 0) return MPI_FAULT;
  r.objSense.push_back(sense);
  r.objStart.push_back(static_cast<int>(r.code.size()));
  r.objProperty.push_back(property);
  r.objName = w[0];
  return 0;
}

// A constraint header, or the CONSTRAINTS and ENDMODEL lines that reach this state.
int constraint_header(MpiReader &r, int *state) {
  char **w = r.line->words;
  *state = kMpiCode;
  if (mpi_begins(w[0], "CONSTRAINTS")) {
    *state = kMpiConHeader;
    return 0;
  }
  if (mpi_begins(w[0], "ENDMODEL")) {
    (r.constraintsRead ? r.conEnd : r.objEnd) = static_cast<long long>(r.code.size());
    r.ended = true;
    *state = kMpiEnd;
    return 0;
  }
  if (!w[1] || !std::strchr("LEGN", w[1][0]) || w[1][0] == '\0') return MPI_FAULT;
  int property = 0;
  if (w[2] && (property = mpi_property_of_tag(w[2])) < 0) return MPI_FAULT;
  r.conType.push_back(w[1][0]);
  r.conNames.emplace_back(w[0]);
  r.conStart.push_back(static_cast<int>(r.code.size()));
  r.conProperty.push_back(property);
  return 0;
}

int variable_line(MpiReader &r) {
  char **w = r.line->words;
  if (r.line->nwords != 5 || std::strlen(w[4]) != 1) return MPI_FAULT;
  const char t = w[4][0];
  if (t != 'B' && t != 'C' && t != 'I') return MPI_FAULT;
  double lower, start, upper;
  if (!mpi_number(w[1], &lower) || !mpi_number(w[2], &start) || !mpi_number(w[3], &upper))
    return MPI_FAULT;
  r.vars.push_back(MpiVar{w[0], lower, start, upper, t});
  return 0;
}

void sort_variables(MpiReader &r) {
  r.varOrder.resize(r.vars.size());
  for (size_t j = 0; j < r.vars.size(); ++j) r.varOrder[j] = static_cast<int>(j);
  std::stable_sort(r.varOrder.begin(), r.varOrder.end(), [&](int a, int b) {
    return folded_cmp(r.vars[a].name, r.vars[b].name.c_str()) < 0;
  });
}

int header_line(MpiReader &r, int *state) {
  char **w = r.line->words;
  int *declared = mpi_begins(w[0], "NUMOBJS")   ? &r.declObjs
                  : mpi_begins(w[0], "NUMVARS") ? &r.declVars
                  : mpi_begins(w[0], "NUMCONS") ? &r.declCons
                                                : nullptr;
  if (declared) {
    if (!w[1]) return MPI_FAULT;
    const long long v = std::strtoll(w[1], nullptr, 10);
    *declared = static_cast<int>(std::max(std::min(v, 2147483647LL), -2147483647LL));
    return 0;
  }
  if (mpi_begins(w[0], "VARIABLES")) {
    *state = kMpiVariables;
    return 0;
  }
  return MPI_FAULT;
}

// One data line in the given state; *state receives the next state.
int handle_line(MpiReader &r, int *state) {
  char **w = r.line->words;
  switch (*state) {
    case kMpiStart:
      if (!mpi_begins(w[0], "BEGINMODEL")) return MPI_FAULT;
      if (w[1]) r.title = w[1];
      *state = kMpiHeader;
      return 0;
    case kMpiHeader: return header_line(r, state);
    case kMpiVariables:
      if (mpi_begins(w[0], "OBJECTIVES")) {
        sort_variables(r);
        *state = kMpiObjHeader;
        return 0;
      }
      return variable_line(r);
    case kMpiObjHeader: {
      const int rc = objective_header(r);
      if (!rc) *state = kMpiCode;
      return rc;
    }
    case kMpiConHeader: return constraint_header(r, state);
    case kMpiCode: {
      int next = kMpiCode;
      const int rc = parse_code_line(r, &next);
      if (rc) return rc;
      *state = next;
      if (next == kMpiObjHeader || next == kMpiConHeader) return handle_line(r, state);
      return 0;
    }
    default: return MPI_FAULT;
  }
}

}  // namespace

int mpi_encode(MpiReader &r) {
  int state = kMpiStart;
  while (state != kMpiEnd && r.next()) {
    const int rc = handle_line(r, &state);
    if (rc) return rc;
  }
  // A file that ends before ENDMODEL has no end for its last function.
  if (state != kMpiEnd && state != kMpiStart) return MPI_FAULT;
  return 0;
}
