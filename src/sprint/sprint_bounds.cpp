// The BOUNDS section of the file-based LP method's MPS files: groups of lines that name
// one column, and the table of every column's bounds built from them once per run, so
// that the bounds apply whatever the order of the section's lines.
#include <cstring>
#include <new>

#include "sprint/sprint_reader.h"
#include "runtime/util.h"

namespace {

int fail_at(SprintReader *r, std::int64_t *errorLine, int code) {
  if (errorLine) *errorLine = r->lines;
  return code;
}

enum class BoundType { Up, Lo, Pl, Mi, Fx, Fr };

// Upper bounds above this value are infinite.
constexpr double kInfiniteUpper = 1e28;

// The bound type of a line, or the error of a type that the method does not take.
int bound_type(const SprintLine &line, BoundType *type) {
  static const struct {
    const char *tag;
    BoundType type;
  } kTypes[] = {{"UP", BoundType::Up}, {"LO", BoundType::Lo}, {"PL", BoundType::Pl},
                {"MI", BoundType::Mi}, {"FX", BoundType::Fx}, {"FR", BoundType::Fr}};
  for (const auto &t : kTypes)
    if (sprint_field_is(line, 0, t.tag)) {
      *type = t.type;
      return 0;
    }
  if (sprint_field_is(line, 0, "UI") || sprint_field_is(line, 0, "LI"))
    return KXERR_MPS_INTEGER_VARIABLES;
  if (sprint_field_is(line, 0, "BV")) return KXERR_MPS_BINARY_VARIABLES;
  if (sprint_field_is(line, 0, "SC")) return KXERR_MPS_SEMI_CONTINUOUS_VARIABLES;
  return KXERR_MPS_UNKNOWN_BOUNDS_TAG;
}

}  // namespace

int sprint_read_bounds(SprintReader *r, SprintBoundsGroup *g, std::int64_t *errorLine) {
  g->lower = 0.0;
  g->upper = SPRINT_INF;
  g->lowerSet = g->upperSet = g->mustAdd = 0;
  g->lineCount = 0;
  for (;;) {
    SprintLine line;
    const int rc = sprint_peek_data_line(r, &line);
    if (rc) return rc;
    if (sprint_field_is(line, 0, "ENDATA")) {
      g->exhausted = 1;
      return 0;
    }
    if (line.tooLong || line.count < 3) return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_BOUNDS_SECTION);
    if (line.count > 4) return fail_at(r, errorLine, KXERR_MPS_EXTRA_VALUE_BOUNDS_SECTION);
    if (g->lineCount > 0 && !sprint_field_is(line, 2, g->name)) return 0;
    BoundType type = BoundType::Up;
    const int bad = bound_type(line, &type);
    if (bad) return fail_at(r, errorLine, bad);
    const bool takesValue = type == BoundType::Up || type == BoundType::Lo || type == BoundType::Fx;
    double v = 0.0;
    if (takesValue && sprint_field_number(line, 3, &v))
      return fail_at(r, errorLine, KXERR_MPS_MISSING_VALUE_BOUNDS_SECTION);
    if (!takesValue && line.count == 4)
      return fail_at(r, errorLine, KXERR_MPS_EXTRA_VALUE_BOUNDS_SECTION);
    // Only the first bound set of the file is read, as the library's MPS reader reads
    // it: the lines of another set are checked and skipped.
    if (!g->setKnown) {
      sprint_field_copy(line, 1, g->set);
      g->setKnown = 1;
    } else if (!sprint_field_is(line, 1, g->set)) {
      sprint_consume(r, line);
      continue;
    }
    if (g->lineCount == 0) sprint_field_copy(line, 2, g->name);
    bool endsGroup = false;
    switch (type) {
      case BoundType::Up:
        // As the library's MPS reader reads it, an upper bound above 1e28 is no bound:
        // taken as the number, a run reported an optimum where the model is unbounded.
        g->upper = v > kInfiniteUpper ? SPRINT_INF : v;
        g->upperSet = 1;
        // A column whose bounds exclude 0 cannot be left out of the working model at 0.
        if (v < 0.0) g->mustAdd = 1;
        break;
      case BoundType::Lo:
        g->lower = v;
        g->lowerSet = 1;
        if (v != 0.0) g->mustAdd = 1;
        break;
      case BoundType::Pl:
        g->upper = SPRINT_INF;
        g->upperSet = 1;
        break;
      case BoundType::Mi:
        g->lower = -SPRINT_INF;
        g->lowerSet = 1;
        g->mustAdd = 1;
        break;
      case BoundType::Fx:
        g->lower = g->upper = v;
        g->lowerSet = g->upperSet = 1;
        g->mustAdd = 1;
        endsGroup = true;
        break;
      case BoundType::Fr:
        g->lower = -SPRINT_INF;
        g->upper = SPRINT_INF;
        g->lowerSet = g->upperSet = 1;
        g->mustAdd = 1;
        endsGroup = true;
        break;
    }
    sprint_consume(r, line);
    ++g->lineCount;
    if (endsGroup) return 0;
  }
}

int sprint_load_bounds(const char *path, SprintBoundsTable *table, std::int64_t *errorLine) {
  int rc = 0;
  UtilFile f(util_fopen(path, "r", &rc));
  if (!f) return rc;
  SprintReader *r = sprint_reader_open(f.get(), &rc);
  if (r) rc = sprint_skip_past(r, "BOUNDS");
  try {
    SprintBoundsGroup group;
    std::memset(&group, 0, sizeof group);
    while (!rc && !group.exhausted) {
      rc = sprint_read_bounds(r, &group, errorLine);
      if (rc || group.lineCount == 0) continue;
      SprintBound &b = table->columns[group.name];
      if (group.lowerSet) b.lower = group.lower;
      if (group.upperSet) b.upper = group.upper;
      if (group.mustAdd) b.mustAdd = 1;
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!rc) table->loaded = 1;
  sprint_reader_free(r);
  return rc;
}
