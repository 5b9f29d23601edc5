// Names and strings the MPI writer can put into a file.  The reader splits lines into
// words at blanks and tabs, takes a line whose first word begins with a section keyword
// for that section line, acts in its collecting pass on lines whose first word is an
// operator with table operands, takes a line whose second word is a row type letter or
// begins with a sense word for a function header (unless the line pushes a name), and
// looks variables up without regard to the case of A to Z.  A name or string that meets any of these would read
// back as something else, or make the file unreadable.
#include "io/mpi_write_names.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "io/mpi_format.h"
#include "io/mpi_lines.h"
#include "model/model.h"
#include "stoch/stoc_data.h"

namespace {

const char *const kSectionWords[] = {"BEGINMODEL", "NUMOBJS",    "NUMVARS",     "NUMCONS",
                                     "VARIABLES",  "OBJECTIVES", "CONSTRAINTS", "ENDMODEL"};

bool begins(const char *word, const char *keyword) {
  return std::strncmp(word, keyword, std::strlen(keyword)) == 0;
}

// One word of the tokenizer: not empty and no blank, tab or other white space inside.
bool one_word(const char *s) {
  return s && s[0] && !std::strpbrk(s, " \t\r\n\v\f");
}

// A name written as the first word of a variable line, a header line or an element
// line.  Variable and header lines are at most a name, three numbers and a type, whose
// width the writer's own limit on name lengths keeps within the line.
bool name_fits(const char *s) {
  if (!one_word(s) || mpi_opcode_of_name(s) >= 0) return false;
  for (const char *k : kSectionWords)
    if (begins(s, k)) return false;
  return true;
}

// The key under which the reader finds a variable: A to Z folded to a to z.
std::string folded(const char *s) {
  std::string k(s);
  for (char &c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return k;
}

const char *stored(const int *ofs, const char *text, int count, int i) {
  if (!ofs || !text || i < 0 || i >= count) return nullptr;
  const char *s = text + ofs[i];
  return *s ? s : nullptr;
}

// The loaded stochastic parameter names, each written as the word after the operator
// ("    %-12s %s"), read back as themselves.
bool spar_names_fit(KXmodel m) {
  const StocData *sd = m->pStocData;
  if (!sd || !sd->spar_names.text || !sd->spar_names.offsets) return true;
  const NameList &list = sd->spar_names;
  std::set<std::string> seen;
  char generated[32];
  for (int k = 0; k < list.count; ++k) {
    const char *s = list.text + list.offsets[k];
    if (!s[0]) continue;  // written with its generated name
    if (!one_word(s) || 4 + 12 + 1 + std::strlen(s) > static_cast<size_t>(MPI_LINE_CHARS) ||
        !seen.insert(s).second)
      return false;
  }
  for (int k = 0; k < list.count; ++k) {
    const char *s = list.text + list.offsets[k];
    if (s[0]) continue;
    std::snprintf(generated, sizeof generated, "SP%06d", k);
    if (seen.count(generated)) return false;
  }
  // Parameters beyond the loaded names are written with generated names too.
  for (const std::string &s : seen) {
    int index = -1;
    char tail = 0;
    if (s.size() == 8 && std::sscanf(s.c_str(), "SP%6d%c", &index, &tail) == 1 && index >= 0 &&
        (index >= list.count || std::strcmp(list.text + list.offsets[index], s.c_str()) != 0))
      return false;
  }
  return true;
}

}  // namespace

MpiWriteNames mpi_write_names(KXmodel m, int nVars, bool useNames) {
  MpiWriteNames w;
  if (!useNames) return w;
  w.vars = true;
  std::set<std::string> keys;
  char generated[32];
  for (int j = 0; j < nVars && w.vars; ++j) {
    const char *s = stored(m->paiVarNameOfs, m->pachVarNames, m->nVars, j);
    if (!s) {
      std::snprintf(generated, sizeof generated, "C%07d", j);  // what the writer puts there
      s = generated;
    } else if (!name_fits(s)) {
      w.vars = false;
    }
    if (w.vars && !keys.insert(folded(s)).second) w.vars = false;
  }
  w.cons = true;
  for (int i = 0; i < m->nCons && w.cons; ++i) {
    const char *s = stored(m->paiConNameOfs, m->pachConNames, m->nCons, i);
    if (s && !name_fits(s)) w.cons = false;
  }
  w.spars = spar_names_fit(m);
  return w;
}

bool mpi_string_fits(const char *text, int prefix) {
  return one_word(text) && prefix + static_cast<long long>(std::strlen(text)) <= MPI_LINE_CHARS;
}
