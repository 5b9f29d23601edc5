// KXwriteMPIFile: a model that holds its instruction lists as an MPI file.  The
// variables come with their bounds, start values and types, then every objective and
// constraint with one instruction per line, operands spelled out as numbers, names and
// strings.  The model is only read; a fault stops the writer at once and the file keeps
// what was written so far.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "io/mpi_format.h"
#include "io/mpi_lines.h"
#include "io/mpi_write_names.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "stoch/stoc_data.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

namespace {

constexpr int kNameTooLong = 2057;
// A variable line is the name in the name width, three numbers of 20 characters and
// the type in 8, with their blanks: 75 characters besides the name.  The reader reads
// MPI_LINE_CHARS characters of a line, so a wider name would cut its line.
constexpr int kMaxNameWidth = MPI_LINE_CHARS - (3 + 1 + 3 * 21 + 8);

std::string format(const char *fmt, ...) {
  va_list ap, copy;
  va_start(ap, fmt);
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&s[0], static_cast<size_t>(n) + 1, fmt, ap);
  va_end(ap);
  return s;
}

// "%.16g" of a value, or "%.17g" when sixteen digits do not read back to the same
// double; seventeen always do, so a written bound, start value or objective number
// reads back as the value the model holds.
std::string exact_g(double v) {
  std::string s = format("%.16g", v);
  if (std::strtod(s.c_str(), nullptr) != v) s = format("%.17g", v);
  return s;
}

// A line with every run of blanks after its indentation cut to one blank.
std::string squeezed(const std::string &line) {
  std::string out;
  size_t k = 0;
  while (k < line.size() && line[k] == ' ') out.push_back(line[k++]);
  for (; k < line.size(); ++k)
    if (line[k] != ' ' || (out.back() != ' ' && k + 1 < line.size())) out.push_back(line[k]);
  return out;
}

const char *tag_of(int property) {
  static const char *const kTags[] = {"", "LINEAR", "CONVEX", "CONCAVE", "QUASI_CONVEX",
                                      "QUASI_CONCAVE"};
  return property >= 1 && property <= 5 ? kTags[property] : "";
}

// A name of a model's name text, or null when there is none.
const char *stored_name(const int *ofs, const char *text, int count, int i) {
  if (!ofs || !text || i < 0 || i >= count) return nullptr;
  const char *s = text + ofs[i];
  return *s ? s : nullptr;
}

class MpiWriter {
 public:
  MpiWriter(KXmodel m, std::FILE *f) : m_(m), f_(f), il_(m->pInstructList) {
    int use = 1;
    if (KXgetModelIntParameter(m, KX_IPARAM_USE_NAMEDATA, &use) == 0) useNames_ = use != 0;
    names_ = mpi_write_names(m, il_->pVars ? il_->pVars->nCount : 0, useNames_);
  }

  int write(const char *fileName);

 private:
  void put(const std::string &s) { std::fprintf(f_, "%s\n", s.c_str()); }
  const char *var_name(int j) const {
    return names_.vars ? stored_name(m_->paiVarNameOfs, m_->pachVarNames, m_->nVars, j) : nullptr;
  }
  const char *con_name(int i) const {
    return names_.cons ? stored_name(m_->paiConNameOfs, m_->pachConNames, m_->nCons, i) : nullptr;
  }
  // "    %-12s %s" with a loaded name, "    %-12s %-12s" with a generated one; the
  // element lines of vectors use the prefix "  " instead.
  std::string var_operand(int j) const {
    const char *n = var_name(j);
    return n ? std::string(n) : format("%-12s", format("C%07d", j).c_str());
  }
  int title(const char *fileName, std::string *out) const;
  int variables();
  int number_value(int w, double *value) const;
  int function(const CodeBlock *b, int k, bool objective);

  KXmodel m_;
  std::FILE *f_;
  const InstructionList *il_;
  bool useNames_ = true;
  MpiWriteNames names_;
};

int MpiWriter::title(const char *fileName, std::string *out) const {
  if (m_->pszTitle && m_->pszTitle[0]) {
    *out = m_->pszTitle;
  } else {
    const char *base = fileName;
    for (const char *p = fileName; *p; ++p)
      if (*p == '/' || *p == '\\') base = p + 1;
    *out = base;
    const size_t dot = out->find('.');
    if (dot != std::string::npos) out->erase(dot);
  }
  // The reader takes the title as the one word after BEGINMODEL: only that word is
  // written, so that a line feed in the title cannot end the line early and leave the
  // rest of it to be read as a header line.
  const size_t begin = out->find_first_not_of(" \t\n");
  if (begin == std::string::npos) {
    out->clear();
    return 0;
  }
  const size_t end = out->find_first_of(" \t\n", begin);
  *out = out->substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  return 0;
}

int MpiWriter::variables() {
  const NlpVarData *v = il_->pVars;
  const int n = v->nCount;
  int w = 12;
  const bool named = useNames_ && var_name(0) != nullptr;
  // Every loaded name written must leave its line within what the reader takes, also
  // when the first variable has none and the names are not aligned.
  size_t longest = 12;
  for (int j = 0; j < std::min(n, m_->nVars); ++j)
    if (const char *s = var_name(j)) longest = std::max(longest, std::strlen(s));
  for (int i = 0; i < m_->nCons; ++i)
    if (const char *s = con_name(i)) longest = std::max(longest, std::strlen(s));
  if (longest > static_cast<size_t>(kMaxNameWidth)) return kNameTooLong;
  if (named) {
    w = static_cast<int>(longest);
    std::fprintf(f_, "!  %-*s %20s %20s %20s %8s\n", w, "Name", "Lower Bound", "Initial Point",
                 "Upper Bound", "Type");
  } else {
    std::fprintf(f_, "!%-12s %20s %20s %20s %8s\n", "Name", "Lower Bound", "Initial Point",
                 "Upper Bound", "Type");
  }
  if (!m_->padL || !m_->padU) return KXERR_ERROR_IN_MPI_FILE;
  for (int j = 0; j < n; ++j) {
    const bool inModel = j < m_->nVars;
    const char *name = var_name(j);
    const double lower = inModel ? m_->padL[j] : v->padLower[j];
    const double upper = inModel ? m_->padU[j] : v->padUpper[j];
    const bool hasStart = !inModel || m_->padVarStartPoint;
    const double start = !inModel ? v->padStart[j] : hasStart ? m_->padVarStartPoint[j] : 0.0;
    // The reader takes finite decimal numbers only.
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(start))
      return KXERR_ERROR_IN_MPI_FILE;
    std::string s = name ? format("   %-*s ", w, name) : format("   %-12s ", format("C%07d", j).c_str());
    s += format("%20s ", exact_g(lower).c_str());
    if (hasStart)
      s += format("%20s ", exact_g(start).c_str());
    else
      s += format("%20g ", 0.0);
    s += format("%20s ", exact_g(upper).c_str());
    if (inModel && m_->pachVarTypes)
      s += format("%8c", m_->pachVarTypes[j]);
    else if (!inModel)
      s += format("%8c", v->pachType[j]);
    else
      s += format("%8s", "C");
    // Numbers longer than their 20 columns widen the line.  A line the reader would cut
    // is written without its alignment blanks, and refused when it is still too long.
    if (s.size() > static_cast<size_t>(MPI_LINE_CHARS)) s = squeezed(s);
    if (s.size() > static_cast<size_t>(MPI_LINE_CHARS)) return kNameTooLong;
    std::fprintf(f_, "%s\n", s.c_str());
  }
  return 0;
}

// Value of a number operand: an entry of the number table, a built-in constant, or one
// of the reserved 1.0, -1.0 and 0.0.
// A value that is not finite has no decimal text the reader takes and is not written.
int MpiWriter::number_value(int w, double *value) const {
  if (w >= 0) {
    if (!il_->pNumbers || w >= il_->pNumbers->nCount) return KXERR_ERROR_IN_MPI_FILE;
    *value = il_->pNumbers->padValues[w];
    return std::isfinite(*value) ? 0 : KXERR_ERROR_IN_MPI_FILE;
  }
  switch (w) {
    case -1: *value = il_->padConstants[0]; return 0;
    case -2: *value = il_->padConstants[1]; return 0;
    case -3: *value = il_->padConstants[2]; return 0;
    case -5: *value = il_->padConstants[4]; return 0;
    case -6: *value = 1.0; return 0;
    case -7: *value = -1.0; return 0;
    case -8: *value = 0.0; return 0;
    default: return KXERR_ERROR_IN_MPI_FILE;
  }
}

int MpiWriter::function(const CodeBlock *b, int k, bool objective) {
  const int *code = b->paiCode;
  const int end = b->paiEnd[k];
  char name[MPI_OPNAME_SIZE];
  // The operand words of the instruction at p must lie inside the function.
  auto operand = [&](int p, long long at, int *out) {
    if (p + at >= end) return false;
    *out = code[p + at];
    return true;
  };
  for (int p = b->paiBegin[k]; p < end;) {
    const int op = code[p];
    mpi_name_of_opcode(op, name);
    // The format has no name for this operator (EP_LNPSNX, EP_LNCPSN, EP_XEXPNAX): a file
    // without it would read back as another function, so the model is not written.
    if (!name[0]) return KXERR_ERROR_IN_MPI_FILE;
    int a = 0, c = 0;
    double value = 0.0;
    switch (mpi_operand_form(op)) {
      case MpiOperand::kNumber:
        if (!operand(p, 1, &a) || number_value(a, &value)) return KXERR_ERROR_IN_MPI_FILE;
        put(objective ? format("    %-12s      %s ", name, exact_g(value).c_str())
                      : format("    %-12s      %.20g ", name, value));
        p += 2;
        break;
      case MpiOperand::kVariable:
        if (!operand(p, 1, &a) || a < 0) return KXERR_ERROR_IN_MPI_FILE;
        put(format("    %-12s %s", name, var_operand(a).c_str()));
        p += 2;
        break;
      case MpiOperand::kStocPar: {
        if (!operand(p, 1, &a) || a < 0) return KXERR_ERROR_IN_MPI_FILE;
        std::vector<char> buf(static_cast<size_t>(m_->nStocParTextLen) + 2, '\0');
        if (names_.spars && sp_loaded_spar_name(m_, a, buf.data()) == 0 && buf[0])
          put(format("    %-12s %s", name, buf.data()));
        else
          put(format("    %-12s %-12s", name, format("SP%06d", a).c_str()));
        p += 2;
        break;
      }
      case MpiOperand::kString: {
        const StringTable *t = il_->pStrings;
        if (!operand(p, 1, &a) || !t || a < 0 || a >= t->nCount || !t->paiPositions)
          return KXERR_ERROR_IN_MPI_FILE;
        const char *text = t->paEntries[t->paiPositions[a]].pszText;
        const std::string line = format("    %-12s ", name);
        // A string that would not read back as itself is not written.
        if (!text || !mpi_string_fits(text, static_cast<int>(line.size())))
          return KXERR_ERROR_IN_MPI_FILE;
        put(line + text);
        p += 2;
        break;
      }
      case MpiOperand::kOneInt:
        if (!operand(p, 1, &a)) return KXERR_ERROR_IN_MPI_FILE;
        put(format("    %-12s %12d", name, a));
        p += 2;
        break;
      case MpiOperand::kTwoInts:
      case MpiOperand::kLookup:
        if (!operand(p, 1, &a) || !operand(p, 2, &c)) return KXERR_ERROR_IN_MPI_FILE;
        put(format("    %-12s %12d %12d", name, a, c));
        p += 3;
        break;
      case MpiOperand::kNumbers:
      case MpiOperand::kVariables:
      case MpiOperand::kStrings: {
        if (!operand(p, 1, &a) || a < 0 || p + 1LL + a >= end) return KXERR_ERROR_IN_MPI_FILE;
        put(format("    %-12s %12d", name, a));
        const MpiOperand f = mpi_operand_form(op);
        for (int e = 0; e < a; ++e) {
          const int x = code[p + 2 + e];
          if (f == MpiOperand::kNumbers) {
            if (number_value(x, &value)) return KXERR_ERROR_IN_MPI_FILE;
            put(format("      %.20g ", value));
          } else if (f == MpiOperand::kVariables) {
            if (x < 0) return KXERR_ERROR_IN_MPI_FILE;
            put("  " + var_operand(x));
          } else {
            const StringTable *t = il_->pStrings;
            if (!t || x < 0 || x >= t->nCount || !t->paiPositions ||
                !t->paEntries[t->paiPositions[x]].pszText ||
                !mpi_string_fits(t->paEntries[t->paiPositions[x]].pszText, 4))
              return KXERR_ERROR_IN_MPI_FILE;
            put(format("    %s", t->paEntries[t->paiPositions[x]].pszText));
          }
        }
        p += 2 + a;
        break;
      }
      case MpiOperand::kLsq: {
        if (!operand(p, 1, &a) || !operand(p, 2, &c) || a < 0 || c < 0)
          return KXERR_ERROR_IN_MPI_FILE;
        const long long nums = (static_cast<long long>(a) + 1) * c;
        if (p + 3LL + a + nums > end) return KXERR_ERROR_IN_MPI_FILE;
        put(format("    %-12s %12d %12d", name, a, c));
        for (int e = 0; e < a; ++e) {
          const int x = code[p + 3 + e];
          if (x < 0) return KXERR_ERROR_IN_MPI_FILE;
          put("  " + var_operand(x));
        }
        for (long long e = 0; e < nums; ++e) {
          if (number_value(code[p + 3 + a + e], &value)) return KXERR_ERROR_IN_MPI_FILE;
          put(format("      %.20g ", value));
        }
        p += static_cast<int>(3 + a + nums);
        break;
      }
      default:
        put(format("    %-12s", name));
        ++p;
        break;
    }
  }
  return 0;
}

int MpiWriter::write(const char *fileName) {
  std::string t;
  title(fileName, &t);
  std::fprintf(f_, "BEGINMODEL   %-12s\n", t.c_str());
  const CodeBlock *obj = il_->pObjectives, *rows = il_->pRows;
  std::fprintf(f_, "! %8s %8d\n", "Number of Objective Functions: ", obj->nFuncs);
  std::fprintf(f_, "! %8s %8d\n", "Number of Constraints        : ", rows->nFuncs);
  std::fprintf(f_, "! %8s %8d\n", "Number of Variables          : ", il_->pVars->nCount);
  std::fprintf(f_, "VARIABLES\n");
  int rc = variables();
  if (rc) return rc;
  std::fprintf(f_, "OBJECTIVES\n");
  for (int k = 0; k < obj->nFuncs; ++k) {
    put(format("  OBJ%05d    %-10s  %s", k, obj->pachType[k] == 'L' ? "MINIMIZE" : "MAXIMIZE",
               tag_of(obj->panProperty ? obj->panProperty[k] : 0)));
    rc = function(obj, k, true);
    if (rc) return rc;
  }
  std::fprintf(f_, "CONSTRAINTS\n");
  for (int i = 0; i < rows->nFuncs; ++i) {
    const char type[2] = {rows->pachType[i], '\0'};
    const char *tag = tag_of(rows->panProperty ? rows->panProperty[i] : 0);
    if (const char *n = con_name(i))
      put(format("  %s    %-10s  %s", n, type, tag));
    else
      put(format("  %-10s    %-10s  %s", format("R%07d", i).c_str(), type, tag));
    rc = function(rows, i, false);
    if (rc) return rc;
  }
  std::fprintf(f_, "ENDMODEL\n");
  return 0;
}

int write_mpi(KXmodel m, const char *name) {
  if (!m || !name) return KXERR_ILLEGAL_NULL_POINTER;
  const InstructionList *il = m->pInstructList;
  if (m->nLoadState != KX_STATUS_LOADED || m->nCbLocation < 0 || !m->nInstructLoaded || !il ||
      !il->pObjectives || !il->pRows || !il->pVars || !il->padConstants)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  int rc = 0;
  std::FILE *f = util_fopen(name, "w", &rc);
  if (!f) return rc;
  try {
    MpiWriter w(m, f);
    rc = w.write(name);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) return rc ? rc : KXERR_COULD_NOT_OPEN_FILE;
  return rc;
}

}  // namespace

KXAPI int KXwriteMPIFile(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  try {
    return write_mpi(pModel, pszFname);
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}
