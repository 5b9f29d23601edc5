// Parameter files.  A parameter file holds one line per parameter, "name = value";
// the writer also produces a companion comma-separated file (a line of names and a
// line of values).  The loader applies every parameter of a table that it finds in a
// file through the typed setters, so a file is checked exactly like values a host
// sets itself; a file is outside input, so every line is read into a bounded buffer
// and a line that does not parse is ignored.  Numbers are written and read with a
// "." decimal point whatever the host's numeric locale, so a file reads back the same
// in every host and the companion file keeps one cell per value.
#include "env/param_file.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>


#include "runtime/c_locale.h"
#include "env/env.h"
#include "env/param_table.h"
#include "model/model.h"
#include "runtime/guard.h"
#include "runtime/numfmt.h"
#include "runtime/util.h"

namespace {

const char *const kDefaultFileName = "kavor.par";

// Longest file names: the loader keeps a name in 256 bytes, the writer in 1024 bytes
// with room for the companion suffix.
constexpr std::size_t kMaxReadName = 255;
constexpr std::size_t kMaxWriteName = 1013;

// Lines are read in pieces of at most this many characters.
constexpr int kLineChars = 255;

const char *const kCompanionSuffix = "_param.csv";

struct FileCloser {
  explicit FileCloser(std::FILE *f) : file(f) {}
  ~FileCloser() {
    if (file) std::fclose(file);
  }
  // Closes the file and reports whether everything written reached it.
  bool close() {
    if (!file) return true;
    bool ok = !std::ferror(file);
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
  }
  std::FILE *file;
};

__attribute__((format(printf, 1, 2))) std::string format(const char *fmt, ...) {
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) return std::string();
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, n);
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(&big[0], big.size(), fmt, ap);
  va_end(ap);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }


// The value text of a line for the parameter name: the line matches when the name
// begins at its first non-blank character and is followed by a blank or "=".
// Returns null when the line does not match; otherwise *wellFormed tells whether
// "=" follows (after blanks), and the result points after it.
const char *match_line(const char *line, const char *name, std::size_t nameLen,
                       bool *wellFormed) {
  const char *p = line;
  while (is_blank(*p)) ++p;
  if (std::strncmp(p, name, nameLen) != 0) return nullptr;
  p += nameLen;
  if (!is_blank(*p) && *p != '=') return nullptr;
  while (is_blank(*p)) ++p;
  *wellFormed = *p == '=';
  return *wellFormed ? p + 1 : p;
}

bool parse_int(const char *text, int *value) {
  while (is_blank(*text)) ++text;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

bool parse_double(const char *text, double *value) {
  while (is_blank(*text)) ++text;
  char *end = nullptr;
  const locale_t loc = env_c_locale();
  double v = loc ? strtod_l(text, &end, loc) : std::strtod(text, &end);
  if (end == text) return false;
  *value = v;
  return true;
}

// Reads the file from its start up to the first line for the parameter and parses
// its value.  False when no line names the parameter, or the first one that does
// carries no readable number.
bool find_value(std::FILE *f, const ParamInfo &rec, int *iv, double *dv) {
  const std::size_t nameLen = std::strlen(rec.name);
  char line[kLineChars + 1];
  while (std::fgets(line, sizeof line, f)) {
    bool wellFormed = false;
    const char *text = match_line(line, rec.name, nameLen, &wellFormed);
    if (!text) continue;
    if (!wellFormed) return false;
    return rec.size == 4 ? parse_int(text, iv) : parse_double(text, dv);
  }
  return false;
}

// The level a load or a write works on: an environment or a model.
class Target {
 public:
  explicit Target(KXenv env) : env_(env), model_(nullptr) {}
  explicit Target(KXmodel model) : env_(nullptr), model_(model) {}

  bool isModel() const { return model_ != nullptr; }

  bool canLog() const {
    return model_ ? model_->pfLogRelay != nullptr : env_->logFunc != nullptr;
  }
  void log(const std::string &text) const {
    if (model_) {
      if (model_->pfLogRelay) model_->pfLogRelay(model_, text.c_str(), model_->pvLogData);
    } else if (env_->logFunc) {
      HostCallScope host(env_);
      env_->logFunc(env_, text.c_str(), env_->logData);
    }
  }

  int setInt(int id, int v) const {
    return model_ ? KXsetModelIntParameter(model_, id, v) : KXsetEnvIntParameter(env_, id, v);
  }
  int setDou(int id, double v) const {
    return model_ ? KXsetModelDouParameter(model_, id, v) : KXsetEnvDouParameter(env_, id, v);
  }
  int getInt(int id, int *v) const {
    return model_ ? KXgetModelIntParameter(model_, id, v) : KXgetEnvIntParameter(env_, id, v);
  }
  int getDou(int id, double *v) const {
    return model_ ? KXgetModelDouParameter(model_, id, v) : KXgetEnvDouParameter(env_, id, v);
  }

 private:
  KXenv env_;
  KXmodel model_;
};

// Sends the echo line of one applied record; returns whether a line was sent.
bool echo_record(const Target &t, const ParamInfo &rec, int setResult) {
  if (!t.isModel()) {
    if (rec.id == KX_DPARAM_MIP_CUTOFFOBJ) return false;
    if (setResult != 0) {
      t.log(format("\n%s: error=%u", rec.description, static_cast<unsigned>(setResult)));
      return true;
    }
  }
  if (rec.size == 4) {
    int v = 0;
    if (t.getInt(rec.id, &v) != 0) return false;
    t.log(format("\n%s: %d", rec.description, v));
  } else {
    double v = 0.0;
    if (t.getDou(rec.id, &v) != 0) return false;
    t.log(format("\n%s: %2.1e", rec.description, v));
  }
  return true;
}

int load_parameters(const Target &t, const char *fileName, int count, ParamInfo *table) {
  if (count < 0) return KXERR_INDEX_OUT_OF_RANGE;
  if (count > 0 && !table) return KXERR_ILLEGAL_NULL_POINTER;
  if (fileName && std::strlen(fileName) > kMaxReadName) return KXERR_COULD_NOT_OPEN_FILE;
  const char *name = fileName ? fileName : kDefaultFileName;

  if (t.canLog())
    t.log(format(t.isModel() ? "\nReading model parameters from %s\n"
                             : "\nReading environment parameters from %s\n",
                 name));

  int result = 0;
  int echoed = 0;
  for (int i = 0; i < count; ++i) {
    const ParamInfo &rec = table[i];
    if (rec.size != 4 && rec.size != 8) return KXERR_INDEX_OUT_OF_RANGE;
    if (!rec.name || !rec.name[0]) continue;

    int iv = 0;
    double dv = 0.0;
    bool found;
    {
      int openRc = 0;
      FileCloser file(util_fopen(name, "r", &openRc));
      // A missing file sets nothing; a stream the C library had no memory for is a
      // failure of the read, not an absent file.
      if (openRc == KXERR_NOT_ENOUGH_MEMORY) return openRc;
      if (!file.file) continue;
      found = find_value(file.file, rec, &iv, &dv);
    }
    if (!found) continue;
    // The writer lists the read-only version numbers too; they carry no setting, so a
    // file the library wrote reads back without a refused set.
    const ParamDef *def = par_find(rec.id);
    if (def && def->access == PA_READ_ONLY) continue;

    const int set = rec.size == 4 ? t.setInt(rec.id, iv) : t.setDou(rec.id, dv);
    if (rec.description && t.canLog() && echo_record(t, rec, set)) ++echoed;
    // A model's file also lists the parameters only a model holds (its own fields and
    // the stochastic ones); an environment refuses them, and the echo shows that, but
    // such a record is no value of the environment that failed to load: a file that
    // KXwriteModelParameter wrote reads into an environment with 0.
    if (!t.isModel() && def && (def->access == PA_MODEL_ONLY || def->access == PA_STOC)) continue;
    result = set;
  }
  if (echoed > 0) t.log("\n\n");
  return result;
}

// The companion file's name: the suffix goes right after the last "." of the file's
// own name (a dot in a directory name does not count), or at the end without one.
std::string companion_name(const char *fileName) {
  std::string name(fileName);
  const std::size_t base = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && (base == std::string::npos || dot > base))
    name.resize(dot + 1);
  name += kCompanionSuffix;
  return name;
}

int write_parameters(const Target &t, const char *fileName) {
  if (std::strlen(fileName) > kMaxWriteName) return KXERR_COULD_NOT_OPEN_FILE;
  int openRc = 0;
  FileCloser params(util_fopen(fileName, "w", &openRc));
  if (!params.file) return openRc;
  FileCloser companion(util_fopen(companion_name(fileName).c_str(), "w", &openRc));
  if (!companion.file) return openRc;

  std::string names;
  std::string values;
  for (const ParamInfo *rec = par_param_table(); rec->id != 0 || rec->name; ++rec) {
    if (!rec->name) continue;
    if (rec->size == 4) {
      int v = 0;
      const int got = t.getInt(rec->id, &v);
      // A value that could not be read for want of memory fails the write: a file
      // without it would read back as another set of parameters.
      if (got == KXERR_NOT_ENOUGH_MEMORY) return got;
      if (got != 0) continue;
      std::fprintf(params.file, "%-42s = %d\n", rec->name, v);
      values += format("%d,", v);
    } else if (rec->size == 8) {
      double v = 0.0;
      const int got = t.getDou(rec->id, &v);
      if (got == KXERR_NOT_ENOUGH_MEMORY) return got;
      if (got != 0) continue;
      // The shortest exact text, so every value reads back as it was written.
      char text[UTIL_EXACT_TEXT];
      {
        CLocaleScope cLocale;
        util_format_exact(v, text);
      }
      std::fprintf(params.file, "%-42s = %s\n", rec->name, text);
      values += text;
      values += ',';
    } else {
      continue;
    }
    names += rec->name;
    names += ',';
  }
  std::fprintf(companion.file, "%s\n%s\n", names.c_str(), values.c_str());

  // A file that could not be written completely is as good as one never created.
  const bool paramsOk = params.close();
  const bool companionOk = companion.close();
  return paramsOk && companionOk ? 0 : KXERR_COULD_NOT_OPEN_FILE;
}

}  // namespace

int env_write_parameters(KXenv env, const char *fileName) {
  if (!env || !fileName) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return write_parameters(Target(env), fileName);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXwriteModelParameter(KXmodel pModel, const char *pszFname) {
  if (!pModel || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return write_parameters(Target(pModel), pszFname);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadEnvParameter(KXenv pEnv, const char *pszFname, int nRecords,
                             ParamInfo *paParams) {
  if (!pEnv) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return load_parameters(Target(pEnv), pszFname, nRecords, paParams);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadModelParameter(KXmodel pModel, const char *pszFname, int nRecords,
                               ParamInfo *paParams) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return load_parameters(Target(pModel), pszFname, nRecords, paParams);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXreadEnvParameter(KXenv pEnv, const char *pszFname) {
  if (!pEnv || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  return KXloadEnvParameter(pEnv, pszFname, par_count_params(nullptr), par_param_table());
}

KXAPI int KXreadModelParameter(KXmodel pModel, const char *pszFname) {
  if (!pModel || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  return KXloadModelParameter(pModel, pszFname, par_count_params(nullptr), par_param_table());
}
