// Data lines of the stoch file: the element a line names, INDEP outcomes and
// distributions, block realizations, scenarios and chance constraints, and the adds of
// what was collected.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/model.h"
#include "stoch/event_add.h"
#include "stoch/smps_io.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoch_read.h"

// Turns the data lines of a stoch file into events, scenarios and chance constraints. Each line
// handler resolves the names on the current line through identify, checks the numbers and appends
// to one of four collecting records. A handler that starts a new entry calls flush_pending first,
// so at most one record is active at a time and entries reach the adders in file order. Parametric
// distributions need one line and are added at once. The handlers rely on the fields, code and
// rule that the state machine has set for the line.
bool SpStocReader::ilist() const { return (s->stoc.sflags & SP_SF_ILIST) != 0; }

bool SpStocReader::mapped() const { return s->spars && s->spars->maps; }

// A field is a number when all of it reads as a finite decimal number: "nan", "inf" and
// values beyond the double range (1e400) are not, as in the core's MPS file, since a
// non-finite outcome or probability would reach the equivalent models unchecked.
bool SpStocReader::number(int k, double *v) const {
  if (k < 0 || k >= nf || f[k].empty()) return false;
  char *end = nullptr;
  *v = std::strtod(f[k].c_str(), &end);
  // Text left over after the number, as in 12x, fails the test. The output may be overwritten even
  // when the result is false, so callers must use it only after true.
  return end != f[k].c_str() && *end == '\0' && std::isfinite(*v);
}

// A parameter takes its stage from the parameter table. An element in a real row or the right-hand
// side goes by its row, while objective and bound elements go by their column. On an ordered core
// the positions are first translated through row_pos and col_pos, where these exist.
int SpStocReader::elem_stage(const SpStocElem &e) const {
  const StocStruct *st = &s->stoc;
  if (e.param) {
    const SparTable *t = st->spar_table;
    if (!t || e.row < 0 || e.row >= t->count) return -1;
    return t->entries[e.row].stage;
  }
  const bool ordered = (st->sflags & SP_SF_ORDERED) != 0;
  auto rowPos = [&](int i) { return ordered && st->row_pos ? st->row_pos[i] : i; };
  auto colPos = [&](int j) { return ordered && st->col_pos ? st->col_pos[j] : j; };
  if (e.col == KX_COL_RHS || e.row >= 0) return sp_element_stage(st, rowPos(e.row), 3);
  return sp_element_stage(st, colPos(e.col), 0);
}

// The order of the tests matters, since the layouts differ: a right-hand-side line, then INST, an
// objective line, a bound line, and last the plain column and row. With a right-hand side named
// RHS, the line RHS R1 50 gives the row of R1 and the column KX_COL_RHS.
int SpStocReader::identify(SpStocElem *e) {
  *e = SpStocElem();
  int rc = 0;
  if (nf >= 2 && m->pszRhsName && f[0] == m->pszRhsName) {
    rc = sp_row_index_by_name(m, f[1], &e->row);
    e->col = KX_COL_RHS;
    return rc;
  }
  if (f[0] == "INST") {
    if (!ilist() && !mapped()) return KXERR_CORE_MPI_STOC_FILE_ERROR;
    if (nf < 2) return KXERR_CORE_MPI_STOC_FILE_ERROR;
    rc = KXgetStocParIndex(m, f[1].c_str(), &e->row);
    if (rc) return rc;
    const SparTable *t = s->stoc.spar_table;
    // elem_stage and the adders work with this index, so it is checked against the table here.
    if (!t || e->row < 0 || e->row >= t->count) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
    e->col = KX_COL_STOC_PARAM;
    e->param = true;
    return 0;
  }
  if (nf >= 2 && m->pszObjName && f[1] == m->pszObjName) {
    e->row = KX_ROW_OBJECTIVE;
    return sp_col_index_by_name(m, f[0], &e->col);
  }
  if (f[0] == "UP" || f[0] == "LO" || f[0] == "FX") {
    // An instruction-list core does not compare the bound set's name, whereas other cores require
    // a match. In UP BND X1 40 the column is the third field, which moves the value to the fourth.
    if (ilist()) {
      if (nf < 3) return KXERR_STOC_FILE_EXPECTED_TOKEN_NAME;
    } else if (!m->pszBndName || nf < 2 || f[1] != m->pszBndName) {
      return KXERR_CORE_FILE_BOUND_NAME_TAG;
    }
    if (nf < 3) return KXERR_STOC_FILE_ERROR;
    e->row = f[0] == "UP" ? KX_ROW_UPPER_BOUND : f[0] == "LO" ? KX_ROW_LOWER_BOUND : KX_ROW_FIXED_BOUND;
    e->bound = true;
    return sp_col_index_by_name(m, f[2], &e->col);
  }
  if (nf < 2) return KXERR_STOC_FILE_ERROR;
  rc = sp_col_index_by_name(m, f[0], &e->col);
  if (!rc) rc = sp_row_index_by_name(m, f[1], &e->row);
  return rc;
}

// --- INDEP -----------------------------------------------------------------------

int SpStocReader::read_indep_line() {
  SpStocElem e;
  int rc = identify(&e);
  if (rc) return rc;
  // Two negative indices name neither a row nor a column. The test comes before elem_stage, which
  // would use the row to index row_pos. A mapped parameter passes, as its row is the parameter's
  // index.
  if (!ilist() && e.row < 0 && e.col < 0) return KXERR_STOC_FILE_ERROR;
  if (elem_stage(e) < 0) return KXERR_STOC_FILE_ERROR;
  const int v0 = e.bound ? 3 : 2;
  if (code == KX_DIST_DISCRETE) {
    double v = 0, p = 0;
    if (!number(v0, &v)) return KXERR_STOC_FILE_ERROR;
    // A stage name may stand between value and probability. X R1 5 0.3 has four fields and the
    // probability in field 3, counted from 0; X R1 5 P2 0.3 has five and the probability in field
    // 4.
    const int pk = nf > v0 + 2 ? v0 + 2 : v0 + 1;
    if (!number(pk, &p)) return KXERR_STOC_FILE_ERROR;
    // Consecutive lines for one element build one distribution. Another element closes it, and
    // coming back to the first one later starts a new distribution.
    if (!(rd_dist.active && rd_dist.row == e.row && rd_dist.col == e.col)) {
      rc = flush_pending();
      if (rc) return rc;
      rd_dist.active = true;
      rd_dist.rule = rule;
      rd_dist.row = e.row;
      rd_dist.col = e.col;
      rd_dist.stv = e.stv();
    }
    rd_dist.values.push_back(v);
    rd_dist.probs.push_back(p);
    return 0;
  }
  if (code == KX_DIST_UNKNOWN) return KXERR_INVALID_DISTRIBUTION_TYPE;
  double params[3] = {0, 0, 0};
  int np = 0;
  if (!number(v0, &params[0])) return KXERR_STOC_FILE_PARAMETER_VALUE_MISSING;
  np = 1;
  // Field v0 + 1 is skipped as the place of the stage name: X R1 10 P2 3 gives the parameters 10
  // and 3. np tells the adder how many were read.
  if (number(v0 + 2, &params[1])) {
    np = 2;
    if (number(v0 + 3, &params[2])) np = 3;
  }
  rc = flush_pending();
  if (rc) return rc;
  return sp_read_param_indep(&s->stoc, &s->tree, e.row, e.col, e.stv(), code, np, params, rule);
}

// --- BLOCKS ----------------------------------------------------------------------

int SpStocReader::read_bl_line() {
  if (code == KX_DIST_LINTRAN) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  double p = 0;
  if (nf < 4 || !number(3, &p)) return KXERR_STOC_FILE_ERROR;
  // A repeated block name adds a realization to the open block, so two BL lines for B1 with 0.4
  // and 0.6 make one event with two outcomes. The stage on the repeated line is not read again.
  if (rd_events.active && f[1] == block_name) {
    rd_events.realz.emplace_back();
    rd_events.probs.push_back(p);
    return 0;
  }
  int stage = -1;
  int rc = KXgetStageIndex(m, f[2].c_str(), &stage);
  if (rc) return rc;
  rc = flush_pending();
  if (rc) return rc;
  rd_events.active = true;
  rd_events.rule = rule;
  rd_events.code = code;
  rd_events.stage = stage;
  // Realizations and probabilities start with one entry each and grow together, because the number
  // of probabilities is passed on as the number of realizations.
  rd_events.realz.assign(1, SpRealization());
  rd_events.probs.assign(1, p);
  block_name = f[1];
  return 0;
}

namespace {

void append(SpRealization &z, int row, int col, int stv, double v) {
  z.rows.push_back(row);
  z.cols.push_back(col);
  z.stvs.push_back(stv);
  z.values.push_back(v);
}

}  // namespace

int SpStocReader::read_block_line() {
  if (!rd_events.active) return KXERR_INTERNAL_ERROR;
  SpStocElem e;
  int rc = identify(&e);
  if (rc) return rc;
  if (!ilist() && e.row < 0 && e.col < 0) return KXERR_STOC_FILE_ERROR;
  const int v0 = e.bound ? 3 : 2;
  double v = 0;
  if (!number(v0, &v)) return KXERR_STOC_FILE_ERROR;
  // An active block has at least one realization, so back() is valid here.
  SpRealization &z = rd_events.realz.back();
  append(z, e.row, e.col, e.stv(), v);
  // A plain line may hold a second pair in the same column: X R1 5 R2 7 sets 5 in R1 and 7 in R2.
  // A bound line needs one field more because its values lie further right.
  if (!ilist() && !mapped() && nf >= 5 + (e.bound ? 1 : 0) && !e.param) {
    int row2 = -1;
    rc = sp_row_index_by_name(m, f[v0 + 1], &row2);
    if (rc) return rc;
    double v2 = 0;
    if (!number(v0 + 2, &v2)) return KXERR_STOC_FILE_ERROR;
    append(z, row2, e.col == KX_COL_RHS ? KX_COL_RHS : e.col, -1, v2);
  }
  return 0;
}

// Packs the realizations into flat arrays, with starts marking where each begins and one final end
// mark: realizations of 2 and 1 elements give starts 0, 2, 3.
int SpStocReader::flush_block() {
  if (!rd_events.active) return 0;
  std::vector<int> starts{0}, rows, cols, stvs;
  std::vector<double> vals;
  for (const SpRealization &z : rd_events.realz) {
    rows.insert(rows.end(), z.rows.begin(), z.rows.end());
    cols.insert(cols.end(), z.cols.begin(), z.cols.end());
    stvs.insert(stvs.end(), z.stvs.begin(), z.stvs.end());
    vals.insert(vals.end(), z.values.begin(), z.values.end());
    starts.push_back(static_cast<int>(rows.size()));
  }
  // Cleared before the add, so a block that fails is not added again by a later flush.
  rd_events.active = false;
  // An instruction-list core names its elements by parameter index.
  if (ilist()) rows = stvs;
  return spc_add_block_event(&s->stoc, &s->tree, rd_events.stage, static_cast<int>(rd_events.probs.size()),
                             rd_events.probs.data(), starts.data(), rows.data(), cols.data(), stvs.data(), vals.data(),
                             rd_events.rule);
}

// --- SCENARIOS -------------------------------------------------------------------

int SpStocReader::start_scenario() {
  // The previous scenario is added first, since the new one may name it as its parent.
  int rc = flush_pending();
  if (rc) return rc;
  if (nf < 2 || scen_index.count(f[1])) return KXERR_INTERNAL_ERROR;
  int parent = -1;
  if (nf < 3) return KXERR_STOC_FILE_ERROR;
  // A parent must have been defined earlier in the file, so its index is smaller than that of its
  // child and no cycle can arise. ROOT gives parent -1.
  if (f[2] != "ROOT") {
    const auto it = scen_index.find(f[2]);
    if (it == scen_index.end()) return KXERR_STOC_FILE_ROOT_TOKEN;
    parent = it->second;
  }
  double p = 0;
  if (!number(3, &p)) return KXERR_STOC_FILE_ERROR;
  if (nf < 5) return KXERR_STOC_FILE_ERROR;
  int stage = -1;
  rc = KXgetStageIndex(m, f[4].c_str(), &stage);
  if (rc) return rc;
  // The name is registered after all checks have passed, and its position in scen_names is the
  // scenario's index: the first gets 0, the next 1.
  const int j = static_cast<int>(scen_names.size());
  scen_index.emplace(f[1], j);
  scen_names.push_back(f[1]);
  rd_scen.active = true;
  rd_scen.rule = rule;
  rd_scen.index = j;
  rd_scen.parent = parent;
  rd_scen.stage = stage;
  rd_scen.prob = p;
  rd_scen.elems = SpRealization();
  return 0;
}

int SpStocReader::read_scenario_line() {
  if (!rd_scen.active) return KXERR_INTERNAL_ERROR;
  SpStocElem e;
  int rc = identify(&e);
  if (rc) return rc;
  if (!ilist() && e.row < 0 && e.col < 0) return KXERR_STOC_FILE_ERROR;
  if (elem_stage(e) < 0) return KXERR_STOC_FILE_ERROR;
  const int v0 = e.bound ? 3 : 2;
  double v = 0;
  if (!number(v0, &v)) return KXERR_STOC_FILE_ERROR;
  append(rd_scen.elems, e.row, e.col, e.stv(), v);
  if (!ilist() && nf >= 5 + (e.bound ? 1 : 0)) {
    if (e.param) return KXERR_STOC_FILE_ERROR;
    SpStocElem e2 = e;
    // What the second pair names depends on the first. After a real row it is another row of the
    // same column; after an objective or bound element it is another column, so UP BND X1 4 X2 9
    // sets the upper bounds of X1 and X2.
    if (e.row >= 0) rc = sp_row_index_by_name(m, f[v0 + 1], &e2.row);
    else rc = sp_col_index_by_name(m, f[v0 + 1], &e2.col);
    if (rc) return rc;
    double v2 = 0;
    if (!number(v0 + 2, &v2) || elem_stage(e2) < 0) return KXERR_STOC_FILE_ERROR;
    append(rd_scen.elems, e2.row, e2.col, -1, v2);
  }
  return 0;
}

int SpStocReader::flush_scenario() {
  // The parameter indices are passed on for instruction-list and mapped cores; for others the
  // adder gets a null pointer in their place.
  if (!rd_scen.active) return 0;
  rd_scen.active = false;
  SpRealization &z = rd_scen.elems;
  if (ilist()) z.rows = z.stvs;
  // On a core mapped onto LP the parameter lines reach the adder as parameters too: it
  // puts each on the element the parameter was mapped to.
  return sp_add_scenario_entry(&s->stoc, &s->tree, rd_scen.index, rd_scen.parent, rd_scen.stage, rd_scen.prob,
                               static_cast<int>(z.values.size()), z.rows.data(), z.cols.data(),
                               ilist() || mapped() ? z.stvs.data() : nullptr, z.values.data(), rd_scen.rule);
}

// --- CHANCE ----------------------------------------------------------------------

namespace {

// Joint and single-row constraints share one set of names, and a duplicate is refused. As each
// constraint is flushed before the next is named, the list follows the order in which they are
// added.
int register_name(std::vector<std::string> &names, std::unordered_map<std::string, int> &index,
                  const std::string &name) {
  if (index.count(name)) return KXERR_INTERNAL_ERROR;
  index.emplace(name, static_cast<int>(names.size()));
  names.push_back(name);
  return 0;
}

}  // namespace

int SpStocReader::start_joint_chance() {
  int rc = flush_pending();
  if (rc) return rc;
  if (nf < 3) return KXERR_STOC_FILE_ERROR;
  rc = register_name(cc_names, cc_index, f[2]);
  if (rc) return rc;
  double p = 0;
  if (!number(3, &p)) return KXERR_STOC_FILE_ERROR;
  rd_chance.active = true;
  // JG and NG give sense G, JL and NL give L; a leading N sets type 1.
  rd_chance.sense = f[0] == "JG" || f[0] == "NG" ? 'G' : 'L';
  rd_chance.type = f[0][0] == 'N' ? 1 : 0;
  rd_chance.prob = p;
  rd_chance.rows.clear();
  return 0;
}

int SpStocReader::read_chance_member() {
  if (m->pszObjName && f[0] == m->pszObjName) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  int row = -1;
  const int rc = sp_row_index_by_name(m, f[0], &row);
  if (rc) return rc;
  // Pseudo-rows have negative indices and cannot be members.
  if (row < 0) return KXERR_STOC_FILE_ERROR;
  rd_chance.rows.push_back(row);
  return 0;
}

// The third field is both the constraint's name and its row, so a row can have one single-row
// constraint in the file. The entry is complete after this line but waits for the next flush.
int SpStocReader::read_chance_line() {
  int rc = flush_pending();
  if (rc) return rc;
  if (nf < 3) return KXERR_STOC_FILE_ERROR;
  rc = register_name(cc_names, cc_index, f[2]);
  if (rc) return rc;
  double p = 0;
  if (!number(3, &p)) return KXERR_STOC_FILE_ERROR;
  int row = -1;
  rc = sp_row_index_by_name(m, f[2], &row);
  if (rc) return rc;
  rd_chance.active = true;
  rd_chance.sense = f[0] == "G" ? 'G' : 'L';
  rd_chance.type = 0;
  rd_chance.prob = p;
  rd_chance.rows.assign(1, row);
  return 0;
}

// A joint constraint without member lines is passed on with a count of 0.
int SpStocReader::flush_chance() {
  if (!rd_chance.active) return 0;
  rd_chance.active = false;
  const int rc = spc_add_chance_constraint(s, rd_chance.sense, static_cast<int>(rd_chance.rows.size()),
                                           rd_chance.rows.data(), rd_chance.prob, rd_chance.type);
  if (rc) sp_log(s, 1, "\nFailed to add chance-constraint data...\n");
  return rc;
}

int SpStocReader::flush_pending() {
  int rc = 0;
  if (rd_dist.active) {
    rd_dist.active = false;
    rc = sp_read_discrete_indep(&s->stoc, &s->tree, rd_dist.row, rd_dist.col, rd_dist.stv,
                                static_cast<int>(rd_dist.values.size()), rd_dist.probs.data(), rd_dist.values.data(),
                                rd_dist.rule);
    // Cleared even when the add failed, because read_indep_line appends to these vectors without
    // resetting them.
    rd_dist.values.clear();
    rd_dist.probs.clear();
    if (rc) return rc;
  }
  rc = flush_block();
  if (!rc) rc = flush_scenario();
  if (!rc) rc = flush_chance();
  return rc;
}
