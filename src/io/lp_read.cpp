// LP-format reader: KXreadLPFile and KXreadLPStream.
//
// States: 1 start, 2 objective, 3 rows, 4 bounds, 5 integers, 6 binary, 7 generals,
// 8 sos, 9 after end.
#include <new>
#include <string>

#include "io/text_read.h"
#include "kavor.h"
#include "runtime/guard.h"
#include "runtime/c_locale.h"

namespace {

constexpr int kFault = KXERR_ERROR_IN_INPUT;

const char *const kSubjectTo[] = {"s[ubject][   ]t[o]", "s[uch][    ]t[hat]", "s[.][    ]t[.]"};

void invalid(const TextLineState &st) {
  st.out.print("\nUnexpected or missing token. Invalid LP format. ");
}

bool section_keyword(TextReadContext &ctx, TextLineState &st, const char **p) {
  static const struct {
    const char *word;
    int state;
  } table[] = {{"bound[s]", 4}, {"bin[ary]", 6},  {"bin[aries]", 6}, {"gen[erals]", 7},
               {"int[egers]", 5}, {"sos", 8}, {"end", 9}};
  for (const auto &k : table) {
    if (!kxi_matchKeyword(p, k.word)) continue;
    // The rows end here: a row whose right-hand side was never read is dropped.
    if (st.state == 3) kxi_dropOpenRow(ctx, st);
    st.state = k.state;
    if (k.state == 9) {
      st.endSeen = true;
      *p += std::char_traits<char>::length(*p);
    }
    return true;
  }
  return false;
}

// A bound value: an infinity word or a number written with digits.  False for a
// number out of range, and for a lone sign or period (read as 1 with its sign, "x >= -"
// would give x a lower bound of -1).
bool read_bound_value(const char **p, double *v) {
  if (kxi_isInfinity(*p)) {
    *v = kxi_readInfinity(p);
    return true;
  }
  return kxi_readDigitsValue(p, v);
}

bool starts_free(const char *p) {
  const char *q = p;
  return kxi_matchKeyword(&q, "free");
}

int apply(TextReadContext &ctx, int col, char rel, double v, bool left) {
  if (rel == 'E') return kxi_setBound(ctx, col, v, 4);
  // v <= x and x >= v set the lower bound; v >= x and x <= v the upper one.
  const bool lowerBound = left ? rel == 'L' : rel == 'G';
  return kxi_setBound(ctx, col, v, lowerBound ? 0 : 1);
}

int bound_statements(TextReadContext &ctx, TextLineState &st, const char *p) {
  while (*p) {
    bool content = false;
    char leftRel = 0;
    double leftVal = 0.0;
    if (kxi_isValue(*p)) {
      if (!read_bound_value(&p, &leftVal)) return kFault;
      if (!kxi_isRelation(*p)) return kFault;
      leftRel = kxi_readRelation(&p);
      if (!*p) return kFault;
      content = true;
    }
    if (!kxi_isColname(*p, LPF_NAME_GOODCHARS)) return kFault;
    const int col = kxi_readColname(ctx, &p, false, LPF_NAME_DELIMS, nullptr);
    char rightRel = 0;
    double rightVal = 0.0;
    bool makeFree = false;
    if (starts_free(p)) {
      p += 4;
      makeFree = true;
      content = true;
    } else if (kxi_isRelation(*p)) {
      rightRel = kxi_readRelation(&p);
      if (!kxi_isValue(*p)) return kFault;
      if (!read_bound_value(&p, &rightVal)) return kFault;
      content = true;
    }
    if (!content) return kFault;  // a bare name
    if (col < 0) {
      st.out.print("\nBounds: Ignoring unknown variable at line %d.", st.lineNo);
    } else {
      int rc = leftRel ? apply(ctx, col, leftRel, leftVal, true) : 0;
      if (!rc && makeFree) rc = kxi_setBound(ctx, col, TEXT_INFINITY, 3);
      if (!rc && rightRel) rc = apply(ctx, col, rightRel, rightVal, false);
      if (rc) return rc;
      continue;  // the next statement starts right here (no blank after an infinity word)
    }
    while (kxi_isBlank(*p)) ++p;
  }
  return 0;
}

int name_section(TextReadContext &ctx, TextLineState &st, const char *p) {
  while (*p) {
    if (!kxi_isColname(*p, LPF_NAME_GOODCHARS)) return kFault;
    const int col = kxi_readColname(ctx, &p, false, LPF_NAME_DELIMS, nullptr);
    if (col < 0) {
      if (st.state == 6) st.out.print("\nBinaries: Ignoring unknown variable at line %d.", st.lineNo);
      continue;
    }
    int rc;
    if (st.state == 6) {
      rc = kxi_setBound(ctx, col, 0.0, 0);
      if (!rc) rc = kxi_setBound(ctx, col, 1.0, 1);
      if (!rc) rc = kxi_setVarType(ctx, col, 'B');
    } else {
      rc = kxi_setVarType(ctx, col, 'I');
    }
    if (rc) return rc;
  }
  return 0;
}

int handle_line(TextReadContext &ctx, TextLineState &st, const char *p) {
  int rc = 0;
  bool rowLabel = false, dropLabel = false;
  switch (st.state) {
    case 1:
      if (kxi_matchKeyword(&p, "max[imize]")) {
        ctx.sense = KX_MAX;
        st.state = 2;
        dropLabel = true;
      } else if (kxi_matchKeyword(&p, "min[imize]")) {
        ctx.sense = KX_MIN;
        st.state = 2;
        dropLabel = true;
      }
      break;
    case 2: {
      bool st_line = false;
      for (const char *k : kSubjectTo)
        if (kxi_matchKeyword(&p, k)) {
          st_line = true;
          break;
        }
      if (st_line) {
        rc = kxi_endObjective(ctx, st);
        if (rc) return rc;
        st.state = 3;
        rowLabel = true;
      } else {
        dropLabel = true;
      }
      break;
    }
    default:
      if (!section_keyword(ctx, st, &p) && st.state == 3) rowLabel = true;
      break;
  }
  if (rowLabel || dropLabel) kxi_takeRowLabel(st, &p, ':', rowLabel);
  const int s = st.state;
  if (s == 9) return 0;
  std::string rest;
  // Blanks are kept before every character that can begin an LP name, so that the
  // name list x1 !x2 holds two names.
  if (!kxi_normalise(p, rest, true, LPF_NAME_GOODCHARS)) return kFault;
  if (rest.empty()) return 0;
  switch (s) {
    case 1:
      invalid(st);
      return kFault;
    case 2: return kxi_objectiveTokens(ctx, st, rest.c_str(), LPF_NAME_GOODCHARS, LPF_NAME_DELIMS);
    case 3: return kxi_rowTokens(ctx, st, rest.c_str(), LPF_NAME_GOODCHARS, LPF_NAME_DELIMS, true);
    case 4: return bound_statements(ctx, st, rest.c_str());
    case 8:
      st.out.print("\nSOS: Ignoring unknown tags at line %d. ", st.lineNo);
      return 0;
    default: return name_section(ctx, st, rest.c_str());
  }
}

int finish(TextReadContext &ctx, TextLineState &st) {
  if (st.state <= 2) {
    invalid(st);
    return kFault;
  }
  if (st.state == 3) kxi_dropOpenRow(ctx, st);  // a row without its right-hand side
  return 0;
}

const TextFormat kLp{"LP", "LP", '\\', handle_line, finish};

int read_lp(KXmodel model, const char *source, std::size_t length, bool file) {
  try {
    if (!file) return kxi_readText(model, 1, source, length, kLp);
    // A file is read whole and then read as a stream.
    return kxi_readText(model, 2, source, 0, kLp);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

}  // namespace

KXAPI int KXreadLPFile(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_model_change(pModel, [&] { return read_lp(pModel, pszFname, 0, true); });
}

KXAPI int KXreadLPStream(KXmodel pModel, const char *pszStream, int nStreamLen) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  const std::size_t length = nStreamLen > 0 ? static_cast<std::size_t>(nStreamLen) : 0;
  return run_model_change(pModel, [&] { return read_lp(pModel, pszStream, length, false); });
}
