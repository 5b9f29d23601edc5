// MPS reader: reading lines in blocks, cutting them into fields in the fixed and the
// free form, converting numbers, and the reader's name tables.
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>

#include <new>

#include "io/mps_read.h"
#include "runtime/mem.h"

namespace {

// Carriage returns and NUL characters need no test here, since next() has already turned them into
// spaces.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Fixed-form field k (0-based): first column (0-based) and width.
constexpr int kFieldStart[6] = {1, 4, 14, 24, 39, 49};
// Field 2, for example, covers columns 14 to 21. Characters in the gaps, such as columns 12 and
// 13, are not read.
constexpr int kFieldWidth[6] = {2, 8, 8, 12, 8, 12};
// The last field ends at column 60, so with this padding the field copies stay inside the filled
// part of the buffer even for a very short line.
constexpr int kFixedPad = 79;  // lines are read as if padded with blanks to column 79
constexpr int kKeywordWidth = 22;

// Copies n characters from src into dst and ends it; true when any is not blank.
bool copy_field(char *dst, const char *src, int n) {
  // Blanks are copied, not trimmed: in the fixed form a short name keeps its trailing blanks up to
  // the field width, and name comparisons include them.
  bool any = false;
  for (int i = 0; i < n; ++i) {
    dst[i] = src[i];
    if (!is_blank(src[i])) any = true;
  }
  dst[n] = '\0';
  return any;
}

locale_t c_locale() {
  // Created once, at the first call, and kept for the life of the process. It is null when
  // newlocale fails, which the caller has to handle.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Free-form placement: for each token the field (1-based) it goes to.
void place(MpsLine &line, char **tok, const int *fields, int n) {
  for (int k = 0; k < n; ++k) {
    // Fields a line does not supply stay null from reset_fields, and the section code tells
    // missing fields by that.
    line.field[fields[k] - 1] = tok[k];
    ++line.count;
  }
}

bool token_is(const char *tok, const char *word) { return std::strcmp(tok, word) == 0; }

}  // namespace

// ---- Line source -------------------------------------------------------------

bool MpsLineSource::init() {
  blockSize_ = MPS_BLOCK_SIZE;
  // A regular file smaller than the standard block gets a block of its size plus one, so it fits
  // in one read and an empty file still asks for a nonzero size. Pipes and other sources of
  // unknown size use the full block.
  struct stat st;
  if (fstat(fileno(fp_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<unsigned long long>(st.st_size) < MPS_BLOCK_SIZE)
    blockSize_ = static_cast<std::size_t>(st.st_size) + 1;
  return mem_malloc_chars(&block_, blockSize_ + 1, MEM_HERE) == 0;
}

MpsLineSource::~MpsLineSource() { mem_free(&block_); }

bool MpsLineSource::fill() {
  // Overwrites the whole block, so it may be called only when all bytes are consumed. A short read
  // does not count as the end; that is decided by the next call, which gets nothing.
  if (eof_) return false;
  const std::size_t n = std::fread(block_, 1, blockSize_, fp_);
  if (n == 0) {
    if (std::ferror(fp_)) error_ = true;
    eof_ = true;
    return false;
  }
  pos_ = 0;
  end_ = n;
  return true;
}

// Returns 1 for a line, 0 at the end of the file and -1 on a read error. A line may span several
// blocks, so characters are gathered in the line record until a newline or the end of the file.
int MpsLineSource::next(MpsLine &line) {
  // At the end of the file the line record keeps the last line read.
  if (pos_ == end_ && !fill()) return error_ ? -1 : 0;
  line.length = 0;
  line.longNonBlank = false;
  line.hasNul = false;
  bool any = false;
  for (;;) {
    if (pos_ == end_ && !fill()) {
      if (error_) return -1;
      break;
    }
    const char *b = block_ + pos_;
    const std::size_t avail = end_ - pos_;
    const char *nl = static_cast<const char *>(std::memchr(b, '\n', avail));
    const std::size_t take = nl ? static_cast<std::size_t>(nl - b) : avail;
    for (std::size_t i = 0; i < take; ++i) {
      char c = b[i];
      // With line ends of the form CR LF, the CR becomes a trailing blank.
      if (c == '\r') c = ' ';
      if (c == '\0') {
        line.hasNul = true;
        c = ' ';
      }
      // Characters beyond the limit are dropped. Blanks there lose nothing, but anything else sets
      // a flag so that the caller can tell that the text is cut.
      if (line.length < MPS_LINE_MAX)
        line.text[line.length++] = c;
      else if (!is_blank(c))
        line.longNonBlank = true;
    }
    // A newline alone is enough, so empty lines are returned and counted. A last line without a
    // newline counts through its characters.
    any = any || take > 0 || nl;
    pos_ += take;
    if (nl) {
      ++pos_;
      break;
    }
  }
  line.text[line.length] = '\0';
  if (!any) return 0;
  ++lineNo_;
  return 1;
}

bool MpsLineSource::rewind() {
  // The end-of-file and error marks are cleared before seeking. On a source that cannot seek, the
  // result is false and the position state stays as it was.
  std::clearerr(fp_);
  if (std::fseek(fp_, 0L, SEEK_SET) != 0) return false;
  // Equal positions make the next call of next() read a fresh block; the block itself is reused.
  pos_ = end_ = 0;
  eof_ = error_ = false;
  lineNo_ = 0;
  return true;
}

// ---- Fields ------------------------------------------------------------------

bool mps_line_is_skipped(const MpsLine &line) {
  // This test comes before the length test, so a comment line may be longer than the limit.
  if (line.length > 0 && line.text[0] == '*') return true;
  // The kept part may be all blank while the dropped part was not; such a line must reach the
  // caller.
  if (line.longNonBlank) return false;
  for (int i = 0; i < line.length; ++i)
    if (!is_blank(line.text[i])) return false;
  return true;
}

// The line record is reused, and its pointers lead into its own storage, so those of the line
// before must go first. The header flag is not touched here; both split functions set it
// themselves.
static void reset_fields(MpsLine &line) {
  for (auto &f : line.field) f = nullptr;
  for (auto &a : line.args) a = nullptr;
  line.keyword = nullptr;
  line.count = 0;
  line.nArgs = 0;
  line.tokens = 0;
}

bool mps_split_fixed(MpsLine &line) {
  reset_fields(line);
  char padded[MPS_LINE_MAX + 1];
  const int len = line.length < kFixedPad ? kFixedPad : line.length;
  std::memcpy(padded, line.text, line.length);
  for (int i = line.length; i < len; ++i) padded[i] = ' ';
  padded[len] = '\0';

  // In the fixed form, anything but a blank in the first column makes a header.
  line.header = !is_blank(padded[0]);
  if (line.header) {
    // The keyword keeps its trailing blanks and takes in the columns of the argument as well, so
    // mps_keyword_is can compare beginnings only.
    copy_field(line.store[0], padded, kKeywordWidth);
    line.keyword = line.store[0];
    line.count = 1;
    if (copy_field(line.store[1], padded + kFieldStart[2], kFieldWidth[2])) {
      line.args[0] = line.store[1];
      line.nArgs = 1;
      line.count = 2;
    }
    return true;
  }
  for (int k = 0; k < 6; ++k) {
    if (copy_field(line.store[k], padded + kFieldStart[k], kFieldWidth[k])) {
      line.field[k] = line.store[k];
      ++line.count;
    }
  }
  return true;
}

bool mps_split_free(MpsLine &line, int section) {
  reset_fields(line);
  // The tokenizer writes terminators into its input, so it works on a copy in the record. The
  // tokens point into that copy and last until the record is split again.
  char *scratch = line.store[6];
  std::memcpy(scratch, line.text, line.length);
  scratch[line.length] = '\0';
  char *tok[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  int n = 0;
  char *save = nullptr;
  for (char *t = util_strtok_r(scratch, " \t", &save); t; t = util_strtok_r(nullptr, " \t", &save)) {
    if (t[0] == '$' || t[0] == '!') break;
    // The value 7 stands for any larger number of tokens. It keeps overlong lines apart from lines
    // of exactly six while tok stays within bounds.
    if (n == 6) {
      n = 7;  // more than six tokens
      break;
    }
    tok[n++] = t;
  }
  line.tokens = n;
  const unsigned char first = static_cast<unsigned char>(line.text[0]);
  // A header starts with an ASCII letter in the first column; data lines have to be indented.
  line.header = line.length > 0 && std::isalpha(first) && first < 0x80;
  if (line.header) {
    line.keyword = tok[0];
    // At most three arguments are kept. The true number stays in tokens, by which cone_header
    // refuses a surplus one.
    line.count = n > 4 ? 4 : n;
    for (int k = 1; k < line.count; ++k) line.args[line.nArgs++] = tok[k];
    return true;
  }
  if (n == 0) return true;  // nothing but a comment: the caller skips the line
  const int kept = n > 6 ? 6 : n;
  switch (section) {
    case MPS_OBJSENSE: {
      static const int f[] = {2};
      place(line, tok, f, 1);
      return true;
    }
    case MPS_ROWS:
      for (int k = 0; k < kept; ++k) line.field[k] = tok[k];
      // Keeps the true number of tokens, so row_line refuses a line that has more than a type and
      // a name.
      line.count = n;
      return true;
    case MPS_COLUMNS:
      // Three tokens are a marker or a column with one entry. In a marker the third token goes to
      // field 5, where marker_line looks for it, and not to the value field.
      if (n == 3) {
        static const int marker[] = {2, 3, 5}, entry[] = {2, 3, 4};
        place(line, tok, token_is(tok[1], "'MARKER'") ? marker : entry, 3);
        return true;
      }
      if (n == 4 && token_is(tok[2], "'MARKER'")) {
        static const int f[] = {1, 2, 3, 5};
        place(line, tok, f, 4);
        return true;
      }
      if (n == 5) {
        static const int f[] = {2, 3, 4, 5, 6};
        place(line, tok, f, 5);
        return true;
      }
      return false;
    case MPS_RHS:
    case MPS_RANGES: {
      // An even number of tokens means that the set name is missing: "R1 10" fills fields 3 and 4
      // and leaves field 2 null, which first_set reads as the blank name.
      static const int f2[] = {3, 4}, f3[] = {2, 3, 4}, f4[] = {3, 4, 5, 6}, f5[] = {2, 3, 4, 5, 6};
      switch (n) {
        case 2: place(line, tok, f2, 2); return true;
        case 3: place(line, tok, f3, 3); return true;
        case 4: place(line, tok, f4, 4); return true;
        case 5: place(line, tok, f5, 5); return true;
        default: return false;
      }
    }
    case MPS_BOUNDS: {
      static const int withValue[] = {1, 3, 4}, noValue[] = {1, 3}, inOrder[] = {1, 2, 3, 4};
      const char *t = tok[0];
      // Whether a set name is present follows from type and token count: "UP X1 4" has none, "UP
      // BND X1 4" has one. The same goes for "FR X1" and "FR BND X1" below.
      if (n == 3 && (token_is(t, "UP") || token_is(t, "LO") || token_is(t, "FX") ||
                     token_is(t, "UI") || token_is(t, "LI") || token_is(t, "SC"))) {
        place(line, tok, withValue, 3);
        return true;
      }
      if (n == 2 && (token_is(t, "BV") || token_is(t, "PL") || token_is(t, "MI") ||
                     token_is(t, "FR"))) {
        place(line, tok, noValue, 2);
        return true;
      }
      if (n > 4) return false;  // a fifth token would be lost
      place(line, tok, inOrder, n);
      return true;
    }
    case MPS_QUADRATIC: {
      static const int term[] = {2, 3, 4}, inOrder[] = {1, 2};
      if (n == 3) {
        place(line, tok, term, 3);
        return true;
      }
      // Too few tokens land in fields 1 and 2, so term_line finds field 3 missing and reports the
      // fault.
      if (n <= 2) {
        place(line, tok, inOrder, n);
        return true;
      }
      return false;
    }
    case MPS_CONE: {
      static const int f[] = {1};
      if (n != 1) return false;
      place(line, tok, f, 1);
      return true;
    }
    default:
      return false;  // a data line before ROWS
  }
}

bool mps_keyword_is(const MpsLine &line, const char *word) {
  // Compares only as many characters as the word has, so a longer keyword that begins with the
  // word matches too.
  return line.keyword && std::strncmp(line.keyword, word, std::strlen(word)) == 0;
}

// ---- Numbers -----------------------------------------------------------------

bool mps_parse_number(const char *text, double *value) {
  if (!text) return false;
  const char *p = text;
  while (*p == ' ') ++p;
  char buf[MPS_LINE_MAX + 1];
  std::size_t n = 0;
  for (; *p; ++p) {
    const char c = *p;
    if (n >= MPS_LINE_MAX) return false;
    // The list of characters keeps out what strtod would otherwise take, such as "inf", "nan" and
    // hexadecimal numbers. A D exponent becomes E, so "1.5D3" reads as 1500.
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
      buf[n++] = c;
    else if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      buf[n++] = 'E';
    else
      return false;
  }
  if (n == 0) return false;
  buf[n] = '\0';
  char *end = nullptr;
  // With the C locale the decimal point is a dot whatever the program's locale; strtod is the
  // fallback when that locale could not be made.
  const locale_t loc = c_locale();
  const double v = loc ? strtod_l(buf, &end, loc) : std::strtod(buf, &end);
  // The whole text has to be one number: "1-2" stops at the minus sign and fails. A number that
  // overflows, such as 1E999, gives infinity and fails too. The caller's value is not changed on
  // failure.
  if (end == buf || *end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// ---- Name tables -------------------------------------------------------------

MpsNameTable::MpsNameTable() { io_hash_clear(&hash); }

MpsNameTable::~MpsNameTable() {
  if (created) io_hash_free(&hash);
  mem_free(&names);
  mem_free(&text);
}

int MpsNameTable::create(std::uint32_t expected) {
  // Set before the call, so that the destructor also frees the hash when creation fails halfway.
  created = true;
  return io_hash_create(&hash, &names, &text, expected);
}

int MpsNameTable::find(const char *name) { return io_hash_lookup(&hash, name, nullptr); }

int MpsNameTable::insert(const char *name) {
  // The new entry gets the current count as its index, so names are numbered 0, 1, 2 in the order
  // of insertion. The reader's per-row and per-column vectors rely on this numbering.
  const int r = io_hash_insert(&hash, name, static_cast<int>(hash.count), &names, &text);
  if (r >= 0) return r;
  // -1 means that the name is already there and -2 that it could not be stored; callers turn the
  // first into a file fault and the second into the memory error.
  if (r == IO_HASH_PRESENT) return -1;
  return -2;
}
