// Text model reader core: the line source, keyword matcher, normalisation, the number,
// name and label readers, the objective and row token rules, and the read driver that
// the KAVOR and LP readers share.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/info/model_stats.h"
#include "io/file_error.h"
#include "io/text_read.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "runtime/util.h"
#include "env/options/lp_options.h"

const char KMF_NAME_GOODCHARS[] = "\"#$%&(:,.;?@_'`{}~";
const char LPF_NAME_GOODCHARS[] = "!\"#$%&(),.;?@_'`{}~";
const char KMF_NAME_DELIMS[] = " \t\r\n+-<>=!)";
const char LPF_NAME_DELIMS[] = " \t\r\n+-<>=";

bool kxi_isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool kxi_isValue(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
bool kxi_isRelation(char c) { return c == '<' || c == '=' || c == '>'; }
bool kxi_isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool kxi_isColname(char c, const char *goodChars) {
  return kxi_isLetter(c) || (c != '\0' && std::strchr(goodChars, c) != nullptr);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool in_set(char c, const char *set) { return c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

void TextPrinter::print(const char *fmt, ...) const {
  if (level <= 1) return;
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  printed = true;
}

int kxi_getStreamLine(const char *text, std::size_t length, std::size_t *pos, std::string &line) {
  line.clear();
  if (*pos >= length) return 0;
  const char *start = text + *pos;
  const void *lf = std::memchr(start, '\n', length - *pos);
  const std::size_t len =
      lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - start) : length - *pos;
  *pos += len + (lf ? 1 : 0);
  if (len > static_cast<std::size_t>(TEXT_LINE_MAX)) return -1;
  line.assign(start, len);
  return 1;
}

bool kxi_matchKeyword(const char **p, const char *k) {
  const char *t = *p;
  std::size_t i = 0, j = 0;
  while (k[j]) {
    if (k[j] == '[') {
      ++j;
      while (t[i] && k[j] && k[j] != ']' && lower(t[i]) == k[j]) {
        ++i;
        ++j;
      }
      while (k[j] && k[j] != ']') ++j;
      if (k[j] == ']') ++j;
    } else {
      if (k[j] != lower(t[i])) return false;
      ++i;
      ++j;
    }
  }
  const char c = t[i];
  if (c == '\0' || kxi_isBlank(c) || kxi_isRelation(c)) {
    *p = t + i;
    return true;
  }
  return false;
}

double kxi_readValue(const char **p, bool *finite) {
  const char *s = *p;
  const char *q = s;
  if (is_sign(*q)) ++q;
  bool digits = false;
  while (is_digit(*q)) {
    ++q;
    digits = true;
  }
  if (*q == '.') {
    ++q;
    while (is_digit(*q)) {
      ++q;
      digits = true;
    }
  }
  if (*q == 'e' || *q == 'E') {
    ++q;
    if (is_sign(*q)) ++q;
    while (is_digit(*q)) ++q;
  }
  double v;
  if (digits) {
    // strtod reads at most the characters taken here: copy them so that it cannot
    // read further (2e1x is 20 followed by the name x).
    const std::string number(s, static_cast<std::size_t>(q - s));
    v = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(v) && finite) *finite = false;
  } else {
    v = *s == '-' ? -1.0 : 1.0;
  }
  if (kxi_isBlank(*q)) ++q;
  *p = q;
  return v;
}

bool kxi_readDigitsValue(const char **p, double *value) {
  const char *start = *p;
  bool finite = true;
  *value = kxi_readValue(p, &finite);
  for (const char *c = start; c < *p; ++c)
    if (is_digit(*c)) return finite;
  return false;
}

int kxi_readColname(TextReadContext &ctx, const char **p, bool create, const char *delims,
                    std::string *name) {
  const char *s = *p;
  const char *q = s;
  while (*q && !in_set(*q, delims)) ++q;
  const std::string word(s, static_cast<std::size_t>(q - s));
  if (kxi_isBlank(*q)) ++q;
  *p = q;
  if (name) *name = word;
  int idx = ctx.cols.find(word.c_str());
  if (idx >= 0 || !create) return idx;
  idx = ctx.cols.insert(word.c_str());
  if (idx < 0) return -KXERR_NOT_ENOUGH_MEMORY;
  try {
    ctx.lower.push_back(0.0);
    ctx.upper.push_back(TEXT_INFINITY);
    ctx.colType.push_back('C');
  } catch (const std::bad_alloc &) {
    return -KXERR_NOT_ENOUGH_MEMORY;
  }
  return idx;
}

bool kxi_readRowLabel(const char **p, std::string &label, char delim) {
  const char *s = *p;
  const char *d = std::strchr(s, delim);
  if (!d) return false;
  const char *e = d;
  while (e > s && e[-1] == ' ') --e;
  if (e == s) {
    *p = d + 1;
    return false;
  }
  const char *b = e;
  while (b > s && b[-1] != ' ') --b;
  label.assign(b, static_cast<std::size_t>(e - b));
  *p = d + 1;
  return true;
}

bool kxi_normalise(const char *in, std::string &out, bool compact, const char *compactSet) {
  out.clear();
  while (kxi_isBlank(*in)) ++in;
  if (!compact) {
    out = in;
    return true;
  }
  // Blank compaction: a blank is kept only before a character that can begin a name
  // (not before a period that begins a number), so blanks between a number and a name
  // stay and all others go (2 3 reads as 23, x 2 as the name x2).
  std::string packed;
  packed.reserve(std::strlen(in));
  for (const char *c = in; *c; ++c) {
    if (kxi_isBlank(*c)) {
      const char *nx = c;
      while (kxi_isBlank(*nx)) ++nx;
      if (*nx == '\0') break;
      const bool keep = (kxi_isLetter(*nx) || in_set(*nx, compactSet)) &&
                        !(*nx == '.' && kxi_isValue(nx[1]));
      if (keep) packed.push_back(' ');
      c = nx - 1;
      continue;
    }
    packed.push_back(*c);
  }
  // Sign folding: "+s" leaves s, "--" gives "+", "-+" gives "-".
  out.reserve(packed.size());
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (is_sign(packed[i]) && i + 1 < packed.size() && is_sign(packed[i + 1])) {
      if (packed[i] == '-') packed[i + 1] = packed[i + 1] == '-' ? '+' : '-';
      continue;
    }
    out.push_back(packed[i]);
  }
  return true;
}

bool kxi_isInfinity(const char *p) {
  return is_sign(p[0]) && lower(p[1]) == 'i' && lower(p[2]) == 'n' && lower(p[3]) == 'f';
}

double kxi_readInfinity(const char **p) {
  const double sign = **p == '-' ? -1.0 : 1.0;
  const char *q = *p + 1;
  if (!kxi_matchKeyword(&q, "inf[inity]")) q = *p + 1;  // letters read again as the next item
  *p = q;
  return sign * TEXT_INFINITY;
}

char kxi_readRelation(const char **p) {
  const char *s = *p;
  char r = s[0];
  if (s[1] == '<' || s[1] == '>') {
    r = s[1];
    s += 2;
  } else if (s[1] == '=') {
    s += 2;
  } else {
    s += 1;
  }
  if (kxi_isBlank(*s)) ++s;
  *p = s;
  return r == '<' ? 'L' : r == '>' ? 'G' : 'E';
}

void kxi_resetRow(TextLineState &st) {
  st.coef = 1.0;
  st.pending = true;
  st.pendingDigits = false;
  st.relation = 0;
  st.labelHeld = false;
}

void kxi_dropOpenRow(TextReadContext &ctx, TextLineState &st) {
  ctx.terms.clear();
  kxi_resetRow(st);
}

int kxi_endObjective(TextReadContext &ctx, TextLineState &st) {
  // A number written without a name at the end of the objective is its constant.
  if (st.pending && st.pendingDigits) ctx.objConst += st.coef;
  const int rc = kxi_closeObjective(ctx, ctx.sense);
  kxi_resetRow(st);
  return rc;
}

namespace {

// The number rule shared by objective and rows: a lone sign left pending (at the end
// of a line) gives its sign to the number that follows, as in "x -" followed by a line
// "3 y".  A pending number written with digits cannot take a further number: it is a
// constant in the middle of the terms, which neither format can hold (x - 1 - y would
// otherwise read as x + y).  Returns false on a fault.
bool read_number(TextLineState &st, const char **p, double *value) {
  if (st.pending && (st.pendingDigits || std::fabs(st.coef) != 1.0)) return false;
  const double mult = st.pending ? st.coef : 1.0;
  const char *start = *p;
  bool finite = true;
  const double v = kxi_readValue(p, &finite);
  if (!finite) return false;
  bool digits = false;
  for (const char *c = start; c < *p; ++c)
    if (is_digit(*c)) digits = true;
  *value = v * mult;
  st.pendingDigits = digits;
  return true;
}

}  // namespace

void kxi_takeRowLabel(TextLineState &st, const char **p, char delim, bool keep) {
  std::string label;
  if (kxi_readRowLabel(p, label, delim) && keep) {
    st.label = label;
    st.labelHeld = true;
  }
}

int kxi_objectiveTokens(TextReadContext &ctx, TextLineState &st, const char *p,
                        const char *goodChars, const char *delims) {
  while (*p) {
    if (kxi_isValue(*p)) {
      double v;
      if (!read_number(st, &p, &v)) return KXERR_ERROR_IN_INPUT;
      st.coef = v;
      st.pending = true;
      continue;
    }
    if (!st.pending || !kxi_isColname(*p, goodChars)) return KXERR_ERROR_IN_INPUT;
    const int col = kxi_readColname(ctx, &p, true, delims, nullptr);
    if (col < 0) return -col;
    const int rc = kxi_addTerm(ctx, col, st.coef);
    if (rc) return rc;
    st.pending = false;
    st.pendingDigits = false;
  }
  return 0;
}

int kxi_rowTokens(TextReadContext &ctx, TextLineState &st, const char *p, const char *goodChars,
                  const char *delims, bool infinityWords) {
  while (*p) {
    if (kxi_isValue(*p)) {
      double v;
      if (st.relation && infinityWords && kxi_isInfinity(p)) {
        v = kxi_readInfinity(&p);
      } else {
        if (!read_number(st, &p, &v)) return KXERR_ERROR_IN_INPUT;
        // A right-hand side without digits (a lone sign, or the sign of a word such as
        // +inf in a format without infinity words) is no number: reading it as 1 would
        // make a free row binding.
        if (st.relation && !st.pendingDigits) return KXERR_ERROR_IN_INPUT;
      }
      if (st.relation) {
        char buf[32];
        std::string name;
        if (st.labelHeld) {
          name = st.label;
        } else {
          std::snprintf(buf, sizeof buf, "R%07d", ctx.constraintCount());
          name = buf;
        }
        const int rc = kxi_addRow(ctx, st.relation, v, name);
        if (rc) return rc;
        kxi_resetRow(st);
        // A row ends at its right-hand side: the rest of its line is not read.
        return 0;
      }
      st.coef = v;
      st.pending = true;
      continue;
    }
    if (st.pending && kxi_isColname(*p, goodChars)) {
      const int col = kxi_readColname(ctx, &p, true, delims, nullptr);
      if (col < 0) return -col;
      if (st.coef != 0.0) {
        const int rc = kxi_addTerm(ctx, col, st.coef);
        if (rc) return rc;
      }
      st.pending = false;
      st.pendingDigits = false;
      continue;
    }
    if (st.pending) {
      // A pending coefficient of exactly +1 (a lone "+" or a written 1) before the
      // relation is dropped; any other number left there would be a constant on the
      // left side, which the formats cannot hold.
      if (st.coef == 1.0 && kxi_isRelation(*p) && !st.relation) {
        st.pending = false;
      } else {
        return KXERR_ERROR_IN_INPUT;
      }
    }
    if (kxi_isRelation(*p) && !st.relation) {
      st.relation = kxi_readRelation(&p);
      continue;
    }
    return KXERR_ERROR_IN_INPUT;
  }
  return 0;
}

// ---- Driver ------------------------------------------------------------------------

namespace {

int print_level(KXmodel model, int *level) {
  int lp = 0, mip = 0;
  int rc = KXgetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, &lp);
  if (!rc) rc = KXgetModelIntParameter(model, KX_IPARAM_MIP_PRINTLEVEL, &mip);
  *level = lp > mip ? lp : mip;
  return rc;
}

// Reads a whole file; 0, 2002 (cannot open or read) or 2001.
int slurp(const char *fileName, std::string &text) {
  int rc = 0;
  std::FILE *fp = util_fopen(fileName, "rb", &rc);
  if (!fp) return rc;
  try {
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, got);
    if (std::ferror(fp)) rc = KXERR_COULD_NOT_OPEN_FILE;
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  std::fclose(fp);
  return rc;
}

int read_lines(TextReadContext &ctx, TextLineState &st, const char *text, std::size_t length,
               const TextFormat &format) {
  std::size_t pos = 0;
  std::string line;
  for (;;) {
    const int got = kxi_getStreamLine(text, length, &pos, line);
    if (got == 0) return 0;
    ++st.lineNo;
    if (got < 0) {
      st.out.print("\nLimit of %d chars per line exceeded.", TEXT_LINE_MAX);
      return KXERR_ERROR_IN_MPS_FILE;
    }
    // A zero byte would end the line early and hide what follows it.
    if (line.find('\0') != std::string::npos) return KXERR_ERROR_IN_INPUT;
    const std::size_t cut = line.find(format.comment);
    if (cut != std::string::npos) line.resize(cut);
    const char *p = line.c_str();
    while (kxi_isBlank(*p)) ++p;
    const int rc = format.handleLine(ctx, st, p);
    if (rc) return rc;
  }
}

}  // namespace

int kxi_readText(KXmodel model, int mode, const char *source, std::size_t length,
                 const TextFormat &format) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (mode != 1 && !source) return KXERR_ILLEGAL_NULL_POINTER;
  TextLineState st;
  TextReadContext ctx;
  ctx.model = model;
  int rc = 0;
  const bool refused = model->nCons > 0 || model->nVars > 0;
  if (refused) {
    rc = KXERR_MODEL_ALREADY_LOADED;
  } else {
    rc = print_level(model, &st.out.level);
    if (rc) return rc;
  }
  std::string fileText;
  if (!rc) {
    io_clear_file_error(model);
    rc = ctx.cols.create(10000);
  }
  // Mode 0 reads a file, mode 1 a text in memory, mode 2 a file read whole and then
  // taken as a text in memory.  In mode 2 a file that cannot be opened or read is an
  // empty text, refused below as too short.
  if (!rc && mode != 1) {
    rc = slurp(source, fileText);
    if (rc == KXERR_COULD_NOT_OPEN_FILE && mode == 2) {
      fileText.clear();
      rc = 0;
    }
    if (!rc && mode == 0) io_record_model_path(model, source);
    length = fileText.size();
    source = mode == 2 ? fileText.data() : source;
  }
  if (!rc && mode != 0 && (length < 1 || !source)) {
    st.out.print("\n%s stream is too short.", format.shortName);
    rc = KXERR_ERROR_IN_MPS_FILE;
  }
  if (!rc) {
    try {
      rc = read_lines(ctx, st, mode != 1 ? fileText.data() : source, length, format);
      if (!rc) rc = format.finish(ctx, st);
    } catch (const std::bad_alloc &) {
      rc = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (!rc) {
    if (!st.endSeen) st.out.print("\nMissing token 'END'");
    st.out.print("\nProcessed %d lines in %s format.", st.lineNo, format.name);
    if (!ctx.hasTitle && !(model->pszTitle && model->pszTitle[0])) {
      char buf[64];
      if (mode == 0) {
        ctx.title = source;
      } else {
        std::snprintf(buf, sizeof buf, "stream_%x",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(source)));
        ctx.title = buf;
      }
      ctx.hasTitle = true;
    }
    rc = kxi_finishModel(ctx);
  }
  if (!rc) {
    rc = opt_report_lp_stats(model);
    if (!rc) rc = opt_report_integer_stats(model);
    if (rc) kxi_rollbackModel(ctx);
  }
  if (rc) {
    char text[64];
    std::snprintf(text, sizeof text, "Error at line %d.", st.lineNo);
    io_record_file_error(model, st.lineNo, text);
    st.out.print("\n%s", text);
    if (!refused) {
      model->nCons = 0;
      model->nVars = 0;
    }
  } else {
    kxi_acceptModel(ctx);
  }
  if (st.out.printed) std::fputc('\n', stdout);
  std::fflush(stdout);
  return rc;
}
