// The ROWS, COLUMNS and RHS sections of the file-based LP method's MPS files: the row
// list, the counting scan of the columns, the right-hand sides, and one column at a
// time for the pricing passes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runtime/mem.h"
#include "sprint/sprint_alloc.h"
#include "sprint/sprint_reader.h"

namespace {

// Fails with `code` at the reader's current line.
int fail_at(SprintReader *r, std::int64_t *errorLine, int code) {
  if (errorLine) *errorLine = r->lines;
  return code;
}

bool same_name(const SprintLine &line, const char *name) {
  return sprint_field_is(line, 0, name);
}

// The field count and size checks of a COLUMNS line: column name, row name, value and
// optionally a second row name and value.
int check_columns_line(const SprintLine &line) {
  if (line.tooLong || line.count < 3 || line.count == 4) return KXERR_MPS_MISSING_VALUE_COLUMNS_SECTION;
  if (line.count >= 6) return KXERR_MPS_EXTRA_VALUE_COLUMNS_SECTION;
  return 0;
}

// Row name and value of pair p (0 or 1) of a COLUMNS or RHS line: *row receives -2 for
// the objective row, else the row's index; 0, or -1 for an unknown row or a value that
// is not a number.
int read_pair(NameHash *rows, const char *objName, const SprintLine &line, int p, int *row,
              double *value) {
  const int k = 1 + 2 * p;
  if (sprint_field_number(line, k + 1, value)) return -1;
  if (*objName && sprint_field_is(line, k, objName)) {
    *row = -2;
    return 0;
  }
  *row = sprint_field_row(rows, line, k);
  return *row < 0 ? -1 : 0;
}

// Room for `needed` entries in an array of *capacity, doubling from 2.
template <typename T> int grow_to(T **array, int *capacity, int used, int needed) {
  if (needed <= *capacity) return 0;
  int room = *capacity > 0 ? *capacity : 2;
  while (room < needed) room *= 2;
  const int rc = sprint_grow(array, used, room);
  if (!rc) *capacity = room;
  return rc;
}

// Keeps the first of the entries that name one row, in file order, as the library's MPS
// reader does with a row named twice in one column: the loader would add the two
// values, and the run would solve another model than a solve of the whole file does.
// 0, or 2001.
int keep_first_entries(int *rowIndex, double *coef, int *count) {
  const int n = *count;
  if (n < 2) return 0;
  try {
    std::vector<std::pair<int, int>> byRow(n);  // (row, position)
    for (int k = 0; k < n; ++k) byRow[k] = {rowIndex[k], k};
    std::sort(byRow.begin(), byRow.end());
    std::vector<char> drop(n, 0);
    bool any = false;
    for (int k = 1; k < n; ++k)
      if (byRow[k].first == byRow[k - 1].first) drop[byRow[k].second] = any = true;
    if (!any) return 0;
    int kept = 0;
    for (int k = 0; k < n; ++k) {
      if (drop[k]) continue;
      rowIndex[kept] = rowIndex[k];
      coef[kept] = coef[k];
      ++kept;
    }
    *count = kept;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// A sense word asks for the maximum when it begins with "MAX", as the library's MPS
// reader takes it (MAX, MAXIMIZE, MAXIMISE, ...).
bool is_max_sense(const SprintLine &line, int k) {
  return k < line.count && k < SPRINT_MAX_FIELDS && line.size[k] >= 3 &&
         std::memcmp(line.field[k], "MAX", 3) == 0;
}

// The line after an OBJSENSE tag holds the sense word.  The MPS reader splits its
// lines at tabs as well as spaces, so a word behind a tab still names the sense there,
// although this reader's own fields end at a tab; look past both.
const char *sense_word(const SprintLine &line) {
  const char *p = line.field[0];
  while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
  return p;
}

bool is_max_sense_line(const SprintLine &line) {
  if (line.count < 1) return false;
  const char *p = sense_word(line);
  return p[0] == 'M' && p[1] == 'A' && p[2] == 'X';
}

// A line of tabs and spaces only, which the MPS reader skips like an empty line.
bool is_white_line(const SprintLine &line) { return line.count >= 1 && *sense_word(line) == '\n'; }

// Moves past every line up to and including the ROWS line.  The method minimises: an
// OBJSENSE section that asks for the maximum (its sense on the tag line or on the next
// one) is refused with 2029 at the line that names it, rather than solved the other way.
int skip_to_rows(SprintReader *r, std::int64_t *errorLine) {
  bool senseNext = false;
  for (;;) {
    SprintLine line;
    const int rc = sprint_peek_data_line(r, &line);
    if (rc) return rc;
    const bool tag = sprint_field_is(line, 0, "OBJSENSE");
    if ((senseNext && is_max_sense_line(line)) || (tag && is_max_sense(line, 1)))
      return fail_at(r, errorLine, KXERR_FEATURE_NOT_YET_SUPPORTED);
    sprint_consume(r, line);
    if (sprint_field_is(line, 0, "ROWS")) return 0;
    senseNext = (tag && line.count == 1) || (senseNext && is_white_line(line));
  }
}

}  // namespace

void sprint_free_names(char ***names, int count) {
  if (!names || !*names) return;
  for (int i = 0; i < count; ++i) mem_free(&(*names)[i]);
  mem_free(names);
}

int sprint_read_rows(SprintReader *r, char *objName, int *rowCount, char ***rowNames,
                     char **rowTypes, int *eqCount, std::int64_t *errorLine) {
  objName[0] = '\0';
  *rowCount = 0;
  *eqCount = 0;
  int capacity = 0;
  std::unordered_set<std::string> seen;  // row names so far
  int rc = skip_to_rows(r, errorLine);
  while (!rc) {
    SprintLine line;
    if ((rc = sprint_peek_data_line(r, &line)) != 0) break;
    if (sprint_field_is(line, 0, "COLUMNS")) {
      sprint_consume(r, line);
      return 0;
    }
    if (line.tooLong || line.count < 2 || line.size[0] == 0)
      return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_ROW_SECTION);
    if (line.count > 2) return fail_at(r, errorLine, KXERR_MPS_EXTRA_VALUE_ROW_SECTION);
    // A name given twice would leave one of its rows without entries and right-hand
    // side, since COLUMNS and RHS lines reach only one row by name.
    char name[SPRINT_FIELD_MAX + 1];
    sprint_field_copy(line, 1, name);
    const bool objective = sprint_field_is(line, 0, "N");
    if (objective && objName[0]) return fail_at(r, errorLine, KXERR_MPS_MULTIPLE_OBJECTIVE_ROWS);
    if (std::strcmp(name, objName) == 0 || !seen.insert(name).second)
      return fail_at(r, errorLine, KXERR_MPS_EXTRA_VALUE_ROW_SECTION);
    if (objective) {
      std::strcpy(objName, name);
    } else {
      const int i = *rowCount;
      if (i == capacity) {
        int typeRoom = capacity;
        if ((rc = grow_to(rowNames, &capacity, i, i + 1)) != 0 ||
            (rc = grow_to(rowTypes, &typeRoom, i, i + 1)) != 0)
          break;
      }
      if ((rc = mem_malloc_chars(&(*rowNames)[i], line.size[1] + 1, MEM_HERE)) != 0) break;
      sprint_field_copy(line, 1, (*rowNames)[i]);
      (*rowTypes)[i] = line.field[0][0];
      if (line.field[0][0] == 'E') ++*eqCount;
      *rowCount = i + 1;
    }
    sprint_consume(r, line);
  }
  return rc;
}

int sprint_count_columns(SprintReader *r, NameHash *rows, const char *objName,
                         std::int64_t *columnCount, std::int64_t *nonzeroCount, double *costMax,
                         std::int64_t *errorLine) {
  *columnCount = 0;
  *nonzeroCount = 0;
  *costMax = 0.0;
  char current[SPRINT_FIELD_MAX + 1] = "";
  double cost = 0.0;
  for (;;) {
    SprintLine line;
    const int rc = sprint_peek_data_line(r, &line);
    if (rc) return rc;
    if (sprint_field_is(line, 0, "RHS")) {
      sprint_consume(r, line);
      break;
    }
    const int bad = check_columns_line(line);
    if (bad) return fail_at(r, errorLine, bad);
    if (*columnCount == 0 || !same_name(line, current)) {
      if (*columnCount > 0) *costMax = std::fmax(*costMax, std::fabs(cost));
      ++*columnCount;
      cost = 0.0;
      sprint_field_copy(line, 0, current);
    }
    for (int p = 0; 2 * p + 2 < line.count; ++p) {
      int row = 0;
      double value = 0.0;
      if (read_pair(rows, objName, line, p, &row, &value))
        return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_COLUMNS_SECTION);
      // An infinite entry (or one beyond the infinity 1e30) prices to NaN or an
      // infinity, so its column would never enter and the run would end "optimal"
      // without it; a solve of the model refuses such data, and so does the scan.
      if (!(std::fabs(value) <= 1e30))
        return fail_at(r, errorLine, KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE);
      if (row == -2)
        cost = value;
      else
        ++*nonzeroCount;
    }
    sprint_consume(r, line);
  }
  if (*columnCount > 0) *costMax = std::fmax(*costMax, std::fabs(cost));
  return 0;
}

int sprint_read_rhs(SprintReader *r, NameHash *rows, int rowCount, const char *objName,
                    double *rhs, double *objConst, int *boundsFlag, std::int64_t *errorLine) {
  for (int i = 0; i < rowCount; ++i) rhs[i] = 0.0;
  *objConst = 0.0;
  *boundsFlag = 0;
  // Only the first right-hand-side set of the file is read, as the library's MPS reader
  // reads it; the lines of another set are checked and skipped.  Taking every set let
  // a later set's values replace the first's, a model that neither set describes.
  char firstSet[SPRINT_FIELD_MAX + 1] = "";
  bool haveSet = false;
  for (;;) {
    SprintLine line;
    const int rc = sprint_peek_data_line(r, &line);
    if (rc) return rc;
    if (sprint_field_is(line, 0, "BOUNDS") || sprint_field_is(line, 0, "ENDATA")) {
      *boundsFlag = sprint_field_is(line, 0, "BOUNDS") ? 1 : 0;
      sprint_consume(r, line);
      return 0;
    }
    if (line.tooLong || line.count < 3 || line.count == 4)
      return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_RHS_SECTION);
    if (line.count >= 6) return fail_at(r, errorLine, KXERR_MPS_EXTRA_VALUE_RHS_SECTION);
    if (!haveSet) {
      sprint_field_copy(line, 0, firstSet);
      haveSet = true;
    }
    const bool firstSetLine = sprint_field_is(line, 0, firstSet);
    for (int p = 0; 2 * p + 2 < line.count; ++p) {
      int row = 0;
      double value = 0.0;
      if (read_pair(rows, objName, line, p, &row, &value))
        return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_RHS_SECTION);
      if (!firstSetLine) continue;
      if (row == -2)
        *objConst = -value;
      else
        rhs[row] = value;
    }
    sprint_consume(r, line);
  }
}

int sprint_read_column(SprintReader *r, NameHash *rows, const char *objName, char *name,
                       double *cost, int *count, int **rowIndex, double **coef, int *capacity,
                       int *got, int *end, std::int64_t *errorLine) {
  *got = 0;
  char current[SPRINT_FIELD_MAX + 1] = "";
  int lines = 0, entries = 0;
  double c = 0.0;
  for (;;) {
    SprintLine line;
    int rc = sprint_peek_data_line(r, &line);
    if (rc) return rc;
    if (sprint_field_is(line, 0, "RHS")) {
      sprint_consume(r, line);
      *end = 1;
      break;
    }
    if (lines > 0 && !same_name(line, current)) break;
    const int bad = check_columns_line(line);
    if (bad) return fail_at(r, errorLine, bad);
    if (lines == 0) sprint_field_copy(line, 0, current);
    for (int p = 0; 2 * p + 2 < line.count; ++p) {
      int row = 0;
      double value = 0.0;
      if (read_pair(rows, objName, line, p, &row, &value))
        return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_COLUMNS_SECTION);
      if (row == -2) {
        c = value;
        continue;
      }
      int room = *capacity;
      if ((rc = grow_to(rowIndex, &room, entries, entries + 1)) != 0 ||
          (rc = grow_to(coef, capacity, entries, entries + 1)) != 0)
        return rc;
      (*rowIndex)[entries] = row;
      (*coef)[entries] = value;
      ++entries;
    }
    sprint_consume(r, line);
    ++lines;
  }
  if (lines > 0) {
    const int rc = keep_first_entries(*rowIndex, *coef, &entries);
    if (rc) return rc;
    std::strcpy(name, current);
    *cost = c;
    *count = entries;
    *got = 1;
  }
  return 0;
}
