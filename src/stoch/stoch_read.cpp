// The stoch file of an SMPS or SMPI set: the header, the INDEP, BLOCKS, SCENARIOS and
// CHANCE sections as a state machine over the data lines, and the names of the
// explicit scenarios and chance constraints it registers.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "driver/info/model_stats.h"
#include "io/file_error.h"
#include "model/model.h"
#include "model/solver_memory.h"
#include "runtime/util.h"
#include "stoch/c_source_export.h"
#include "stoch/smps_io.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_services.h"
#include "stoch/stoch_read.h"

namespace {

// Reads a stoch file into the stochastic data of a model. sp_read_stoc_file prepares the stage
// arrays, opens the file and hands a reader to read_all, which runs the state machine line by line
// until ENDATA. The machine uses the first field of a line and the current state to choose a line
// handler of SpStocReader; the handlers collect an entry over several lines, and flush_pending
// adds it when the next entry or section starts or the file ends. Names and title are stored after
// the whole file has been read without error.
enum State { kStart, kAfterHeader, kDistrib, kIndep, kBlocks, kScenarios, kChance, kJoint, kIndividual, kEnd };

bool is_section(const std::string &k) { return k == "DISTRIB" || k == "INDEP" || k == "BLOCKS" || k == "SCENARIOS"; }

// Keywords that may not stand where a data line is expected.
bool is_misplaced(const std::string &k) {
  return k == "DISTRIB" || k == "INDEP" || k == "BLOCKS" || k == "SCENARIOS" || k == "BL" || k == "CR" ||
         k == "SPARS" || k == "SVARS";
}

bool is_joint(const std::string &k) { return k == "JG" || k == "JL" || k == "NL" || k == "NG"; }

class StateMachine {
 public:
  explicit StateMachine(SpStocReader *rd) : rd_(rd) {}

  // A handler's error ends the loop before the state is looked at, so a failed flush on the ENDATA
  // line is still returned although the state is already kEnd.
  int run() {
    for (;;) {
      int rc = sp_next_data_line(&rd_->r);
      if (rc) return rc;
      if (!rd_->r.line) return KXERR_STOC_FILE_ERROR;  // the end before ENDATA
      sp_split_fields(rd_->r.line, rd_->f, 7, &rd_->nf);
      rc = step();
      if (rc) return rc;
      if (state_ == kEnd) return 0;
    }
  }

 private:
  // The state has to be set first, because the distribution code is looked up differently for
  // BLOCKS. The code and rule stay in force for the data lines until the next section header.
  int open_section() {
    const std::string &k = rd_->f[0];
    state_ = k == "DISTRIB" ? kDistrib : k == "INDEP" ? kIndep : k == "BLOCKS" ? kBlocks : kScenarios;
    rd_->code = sp_dist_code(rd_->nf >= 2 ? rd_->f[1] : std::string(), state_ == kBlocks ? SP_SECTION_BLOCKS : 0);
    rd_->rule = sp_rule_code(rd_->nf >= 3 ? rd_->f[2] : std::string());
    return 0;
  }

  int end() {
    state_ = kEnd;
    return rd_->flush_pending();
  }

  int to_chance() {
    state_ = kChance;
    return rd_->flush_pending();
  }

  int step() {
    const std::string &k = rd_->f[0];
    switch (state_) {
      case kStart:
        // Four characters are compared, so STOCH passes as well as STOC.
        if (k.compare(0, 4, "NAME") != 0 && k.compare(0, 4, "STOC") != 0) return KXERR_STOC_FILE_EXPECTED_TOKEN_NAME;
        if (rd_->nf >= 2) title_ = rd_->f[1];
        state_ = kAfterHeader;
        return 0;
      case kAfterHeader:
        if (!is_section(k)) return KXERR_STOC_FILE_ERROR;
        return open_section();
      case kDistrib:
        if (k == "ENDATA") return end();
        if (k == "CHANCE") return to_chance();
        if (k == "DISTRIB" || k == "INDEP" || k == "BLOCKS") return open_section();
        if (k == "SCENARIOS" || k == "BL") return KXERR_STOC_FILE_ERROR;
        // Data lines under a DISTRIB header are passed over; only a section keyword or ENDATA
        // leads on from here.
        return 0;
      case kIndep:
      case kBlocks: {
        if (k == "ENDATA") return end();
        if (k == "CHANCE") return to_chance();
        if (k == "DISTRIB" || k == "INDEP" || k == "BLOCKS") {
          // The collected entry must be added before the new header takes effect. Otherwise a
          // first line for the same element would be appended to the old distribution, under the
          // old rule.
          const int rc = rd_->flush_pending();
          return rc ? rc : open_section();
        }
        if (state_ == kIndep) {
          if (k == "SCENARIOS" || k == "BL") {
            (void)rd_->flush_pending();
            return KXERR_STOC_FILE_ERROR;
          }
          return rd_->read_indep_line();
        }
        if (k == "SCENARIOS" || k == "CR" || k == "SPARS" || k == "SVARS") return KXERR_STOC_FILE_ERROR;
        if (k == "BL") return rd_->read_bl_line();
        return rd_->read_block_line();
      }
      case kScenarios:
        if (k == "ENDATA") return end();
        if (k == "CHANCE") return to_chance();
        if (is_misplaced(k)) return KXERR_STOC_FILE_ERROR;
        if (k == "SC") return rd_->start_scenario();
        // Element lines need an open scenario, so one that comes before the first SC line is an
        // error.
        if (!rd_->rd_scen.active) return KXERR_STOC_FILE_ERROR;
        return rd_->read_scenario_line();
      case kChance:
      case kJoint:
      case kIndividual:
        if (k == "ENDATA") return end();
        if (is_joint(k)) {
          state_ = kJoint;
          return rd_->start_joint_chance();
        }
        if (k == "G" || k == "L") {
          state_ = kIndividual;
          return rd_->read_chance_line();
        }
        // A line without a chance keyword names a member row, which has a meaning only after a
        // joint header. Directly after CHANCE or after a single-row G or L line it is an error.
        if (state_ == kChance || state_ == kIndividual || is_misplaced(k)) return KXERR_STOC_FILE_ERROR;
        return rd_->read_chance_member();
      case kEnd:
        return 0;
    }
    return 0;
  }

  SpStocReader *rd_;
  State state_ = kStart;

 public:
  std::string title_;
};

int read_all(SpStocReader *rd) {
  StateMachine sm(rd);
  int rc = sm.run();
  if (rc) return rc;
  StocData *s = rd->s;
  if (!rd->scen_names.empty()) rc = sp_set_name_list(&s->scen_names, rd->scen_names);
  if (!rc && !rd->cc_names.empty()) rc = sp_set_name_list(&s->cc_names, rd->cc_names);
  if (rc) return rc;
  opt_release_name_table(&s->scen_hash, &s->scen_hash_used);
  // A file without a title leaves the earlier problem name in place.
  if (!sm.title_.empty()) {
    mem_free(&s->stoc_prob_name);
    if (sp_calloc(&s->stoc_prob_name, static_cast<long long>(sm.title_.size()) + 1)) return KXERR_NOT_ENOUGH_MEMORY;
    std::memcpy(s->stoc_prob_name, sm.title_.c_str(), sm.title_.size() + 1);
  }
  return 0;
}

}  // namespace

int sp_read_stoc_file(StocData *s, const char *path) {
  if (!s || !path || !s->model) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel m = s->model;
  std::string expanded;
  if (!sp_expand_split_path(path, &expanded, s->stoc_dir, s->stoc_file)) return KXERR_UNABLE_TO_OPEN_STOC_FILE;
  // The per-stage arrays must exist before the first entry is read, since the adders work on this
  // tree.
  int rc = spc_init_stage_arrays(&s->stoc, &s->tree);
  if (rc) return rc;
  sp_log(s, 2, "\nReading stochastic data from %s\n", expanded.c_str());
  io_clear_file_error(m);
  int openRc = 0;
  UtilFile f(util_fopen(expanded.c_str(), "r", &openRc));
  // Running out of memory during the open keeps its own code; other open failures share one.
  if (!f) return openRc == KXERR_NOT_ENOUGH_MEMORY ? openRc : KXERR_UNABLE_TO_OPEN_STOC_FILE;
  try {
    std::unique_ptr<SpStocReader> rd(new SpStocReader());
    rd->s = s;
    rd->m = m;
    rc = sp_reader_open(&rd->r, f.get(), SP_READ_AHEAD);
    rd->r.overlongCode = KXERR_STOC_FILE_ERROR;
    if (!rc) rc = read_all(rd.get());
    if (rc) {
      // The reader holds the failing line, so the error is recorded while it still exists.
      sp_record_line_error(m, rd->r);
      sp_log(s, 2, "\nError %d in data file on line %d.\n", rc, rd->r.lineNumber);
      return rc;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The export is a debugging aid: its result is ignored and cannot fail the read.
  if (s->opt.debug_level & 4) (void)sp_export_stored_events(s);
  return opt_stats_allowed(m);
}
