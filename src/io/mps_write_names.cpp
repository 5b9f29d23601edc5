// Names the MPS writer can use: a name is written only when the reader reads it back
// as one name, distinct from the other names of its kind.  In the free form a name is
// a token: no blank or tab inside, not starting with "$" or "!" (the reader drops the
// rest of the line from there), and short enough for the line to stay within the
// reader's line length.  In the fixed form a name fills an 8-character field and must
// not be longer, nor all blanks.  A row is not named "'MARKER'", the word of marker
// lines.  When one name of a kind fails, every name of that kind is generated, so that
// the file still reads back into the same model.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "io/mps_format.h"
#include "model/model.h"

namespace {

// Longest free-form name: two names, a number and the separators of a data line
// stay within MPS_LINE_MAX characters.
constexpr std::size_t kFreeNameMax = 100;
constexpr std::size_t kFixedNameWidth = 8;

// The name as the reader of the form sees it, or false when it cannot be written.
// With readFree a fixed-form name must also read back whole when the file is read in
// the free form (the form that reads cone sections); the key is then the free one.
bool read_back_key(const char *name, bool free, bool readFree, std::string *key) {
  if (!name) return false;
  if (readFree && !free) {
    std::string fixedKey;
    return read_back_key(name, false, false, &fixedKey) && read_back_key(name, true, false, key);
  }
  const std::size_t len = std::strlen(name);
  if (std::strpbrk(name, "\r\n")) return false;
  if (free) {
    if (len > kFreeNameMax) return false;  // written whole, with any filling blanks
    std::size_t b = 0, e = len;
    while (b < e && (name[b] == ' ' || name[b] == '\t')) ++b;
    while (e > b && (name[e - 1] == ' ' || name[e - 1] == '\t')) --e;
    if (b == e || name[b] == '$' || name[b] == '!') return false;
    for (std::size_t k = b; k < e; ++k)
      if (name[k] == ' ' || name[k] == '\t') return false;
    key->assign(name + b, e - b);
    return true;
  }
  if (len > kFixedNameWidth || std::strchr(name, '\t') || std::strspn(name, " ") == len)
    return false;
  // The field is read whole: "X1" written right-aligned reads as "      X1".
  key->assign(kFixedNameWidth - len, ' ');
  key->append(name);
  return true;
}

// True when every name of the kind can be written and all read back distinct; the
// keys of the names read back are added to *keys.
template <class NameOf>
bool kind_fits(int count, bool free, bool readFree, NameOf name_of, std::set<std::string> *keys) {
  std::string key;
  for (int k = 0; k < count; ++k) {
    if (!read_back_key(name_of(k), free, readFree, &key) || !keys->insert(key).second)
      return false;
  }
  return true;
}

}  // namespace

bool mps_set_name_fits(const char *name, bool free, bool readFree) {
  std::string key;
  if (readFree && !free)
    return mps_set_name_fits(name, false, false) && read_back_key(name, true, false, &key);
  if (!free && name && std::strlen(name) <= kFixedNameWidth && !std::strpbrk(name, "\t\r\n"))
    return true;  // a blank set field is a valid fixed-form set name
  return read_back_key(name, free, false, &key);
}

MpsWriteNames mps_write_names(KXmodel m, bool free, bool readFree) {
  MpsWriteNames w;
  char buf[MPS_NUMBER_TEXT];
  std::set<std::string> rowKeys, colKeys, coneKeys;
  // An entry line whose row field reads "'MARKER'" is a marker line to the reader: a row
  // of that name would lose its entries.
  const auto row = [&](int i) { return mps_row_name(m, i, buf); };
  const auto col = [&](int j) { return mps_col_name(m, j, buf); };
  const auto cone = [&](int k) { return mps_cone_name(m, k, buf); };
  w.rows = kind_fits(m->nCons, free, readFree, row, &rowKeys) && !rowKeys.count("'MARKER'");
  w.cols = kind_fits(m->nVars, free, readFree, col, &colKeys);
  w.cones = kind_fits(m->nCones, free, readFree, cone, &coneKeys);
  if (!w.rows) {
    rowKeys.clear();
    for (int i = 0; i < m->nCons; ++i) {
      std::snprintf(buf, sizeof buf, "R%07d", i);  // 8 characters: the same in both forms
      rowKeys.insert(buf);
    }
  }
  // The NAME line must stay within the reader's line length too.
  const char *title = m->pszTitle;
  w.title = title && title[0] && std::strlen(title) <= kFreeNameMax && !std::strpbrk(title, "\r\n")
                ? title
                : "NO_TITLE";
  // The objective is a row of the file too: its name must differ from the rows', and
  // its cost entries would read as marker lines under the name "'MARKER'".
  std::string key;
  const char *obj = m->pszObjName;
  if (obj && obj[0] && read_back_key(obj, free, readFree, &key) && !rowKeys.count(key) &&
      key != "'MARKER'") {
    w.objective = obj;
    w.generatedObjective = false;
  } else {
    w.objective = "OBJ";
    w.generatedObjective = true;
    if (rowKeys.count(free || readFree ? "OBJ" : "     OBJ")) w.rows = false;
  }
  return w;
}
