// KAVOR-format reader: KXreadKAVORFile and KXreadKAVORStream.
//
// States: 1 start, 2 title, 3 objective, 4 rows, 5 INT, 6 GIN, 7 SLB, 8 SUB, 9 FREE,
// 10 after END, 0 after a statement.
#include <new>
#include <string>

#include "io/text_read.h"
#include "kavor.h"
#include "runtime/guard.h"
#include "runtime/c_locale.h"

namespace {

constexpr int kFault = KXERR_ERROR_IN_INPUT;

const char *const kSubjectTo[] = {"s[ubject][   ]t[o]", "s[uch][    ]t[hat]", "s[.][    ]t[.]"};

bool match_subject_to(const char **p) {
  for (const char *k : kSubjectTo)
    if (kxi_matchKeyword(p, k)) return true;
  return false;
}

void invalid(const TextLineState &st) {
  st.out.print("\nUnexpected or missing token. Invalid KAVOR format. ");
}

// Statement keywords, recognised from the subject-to line on.
bool statement_keyword(TextReadContext &ctx, TextLineState &st, const char **p) {
  static const struct {
    const char *word;
    int state;
  } table[] = {{"free", 9}, {"int", 5}, {"gin", 6}, {"slb", 7}, {"sub", 8}, {"end", 10}};
  for (const auto &k : table) {
    if (!kxi_matchKeyword(p, k.word)) continue;
    // The rows end here: a row whose right-hand side was never read is dropped.
    if (st.state == 4) kxi_dropOpenRow(ctx, st);
    st.state = k.state;
    if (k.state == 10) {
      st.endSeen = true;
      *p += std::char_traits<char>::length(*p);
    }
    return true;
  }
  return false;
}

int statement(TextReadContext &ctx, TextLineState &st, const char *p) {
  while (*p) {
    const int s = st.state;
    if (s == 0) {
      invalid(st);
      return kFault;
    }
    if (s == 10) return 0;
    if (!kxi_isColname(*p, KMF_NAME_GOODCHARS)) return kFault;
    const int col = kxi_readColname(ctx, &p, false, KMF_NAME_DELIMS, nullptr);
    if (s == 5 || s == 6) {
      if (col < 0) {
        if (s == 5) st.out.print("\nINT: Ignoring unknown variable at line %d.", st.lineNo);
      } else if (s == 5) {
        int rc = kxi_setBound(ctx, col, 0.0, 0);
        if (!rc) rc = kxi_setBound(ctx, col, 1.0, 1);
        if (!rc) rc = kxi_setVarType(ctx, col, 'B');
        if (rc) return rc;
      } else {
        const int rc = kxi_setVarType(ctx, col, 'I');
        if (rc) return rc;
      }
      st.state = 0;
      continue;
    }
    if (col < 0) {
      st.out.print(s == 7   ? "\nSLB: Ignoring unknown variable at line %d."
                   : s == 8 ? "\nSUB: Ignoring unknown variable at line %d."
                            : "\nFREE: Ignoring unknown variable at line %d.",
                   st.lineNo);
      return 0;  // the state stays: a further line may continue the statement
    }
    while (kxi_isBlank(*p)) ++p;
    if (s == 7 || s == 8) {
      // The value is a number written with digits: a lone sign would read as 1.
      double v = 0.0;
      if (!kxi_isValue(*p) || !kxi_readDigitsValue(&p, &v)) return kFault;
      const int rc = kxi_setBound(ctx, col, v, s == 7 ? 0 : 1);
      if (rc) return rc;
    } else {
      const int rc = kxi_setBound(ctx, col, TEXT_INFINITY, 3);
      if (rc) return rc;
    }
    while (kxi_isBlank(*p)) ++p;
    st.state = 0;
  }
  return 0;
}

int handle_line(TextReadContext &ctx, TextLineState &st, const char *p) {
  std::string rest;
  int rc = 0;
  bool rowLabel = false;  // a label on this line names the next row
  bool dropLabel = false;
  switch (st.state) {
    case 1:
    case 2:
      if (kxi_matchKeyword(&p, "max[imize]")) {
        ctx.sense = KX_MAX;
        st.state = 3;
        dropLabel = true;
      } else if (kxi_matchKeyword(&p, "min[imize]")) {
        ctx.sense = KX_MIN;
        st.state = 3;
        dropLabel = true;
      } else if (kxi_matchKeyword(&p, "title")) {
        st.state = 2;
      }
      break;
    case 3:
      if (match_subject_to(&p)) {
        rc = kxi_endObjective(ctx, st);
        if (rc) return rc;
        st.state = 4;
        rowLabel = true;
      } else {
        dropLabel = true;
      }
      break;
    default:
      if (!statement_keyword(ctx, st, &p) && st.state == 4) rowLabel = true;
      break;
  }
  if (rowLabel || dropLabel) kxi_takeRowLabel(st, &p, ')', rowLabel);
  const int s = st.state;
  if (s == 10) return 0;
  if (!kxi_normalise(p, rest, s != 7 && s != 8, KMF_NAME_GOODCHARS)) return kFault;
  if (rest.empty()) return 0;
  switch (s) {
    case 1:
      invalid(st);
      return kFault;
    case 2:
      if (!ctx.hasTitle) {
        ctx.title = rest;
        ctx.hasTitle = true;
      }
      return 0;
    case 3: return kxi_objectiveTokens(ctx, st, rest.c_str(), KMF_NAME_GOODCHARS, KMF_NAME_DELIMS);
    case 4: return kxi_rowTokens(ctx, st, rest.c_str(), KMF_NAME_GOODCHARS, KMF_NAME_DELIMS, false);
    default: return statement(ctx, st, rest.c_str());
  }
}

int finish(TextReadContext &ctx, TextLineState &st) {
  // The text must reach its rows; a row left without its right-hand side is dropped.
  if (st.state >= 1 && st.state <= 3) {
    invalid(st);
    return kFault;
  }
  if (st.state == 4) kxi_dropOpenRow(ctx, st);
  return 0;
}

const TextFormat kKavor{"KAVOR", "KMF", '!', handle_line, finish};

int read_kavor(KXmodel model, int mode, const char *source, std::size_t length) {
  try {
    return kxi_readText(model, mode, source, length, kKavor);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return KXERR_INTERNAL_ERROR;
  }
}

}  // namespace

KXAPI int KXreadKAVORFile(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  return run_model_change(pModel, [&] { return read_kavor(pModel, 0, pszFname, 0); });
}

KXAPI int KXreadKAVORStream(KXmodel pModel, const char *pszStream, int nStreamLen) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  const std::size_t length = nStreamLen > 0 ? static_cast<std::size_t>(nStreamLen) : 0;
  return run_model_change(pModel, [&] { return read_kavor(pModel, 1, pszStream, length); });
}
