// Internal operations of the SMPS and SMPI readers and writers.
#pragma once

#include <string>
#include <vector>

#include "kavor.h"

struct StocData;
struct NameList;
struct SpLineReader;

// Stage and value of each stochastic parameter of an instruction-list core, as the
// SPARS section of a time file gives them (in parameter order).
struct SpTimeSpars {
  std::vector<int> stage;
  std::vector<double> value;
  int lines = 0;
};

// Reads a time file into the record and its model: stage count and names, and the
// stage of every row and column; spars receives the SPARS section.
int sp_read_time_file(StocData *s, const char *path, SpTimeSpars *spars);
// Reads a stoch file into the stochastic data of the record's model.
int sp_read_stoc_file(StocData *s, const char *path);
// The core readers: the MPS or MPI file at path into the (empty) model.
int sp_read_core_mps(KXmodel model, const char *path, int type);
int sp_read_core_mpi(KXmodel model, const char *path);

// Records the reader's current line (its number over all lines and its text) as the
// model's last file error.
void sp_record_line_error(KXmodel model, const SpLineReader &r);
// The names packed into one text (each ended by its zero) and the offset of each name,
// both allocated here; 0, or 2001 with both null.
int sp_pack_names(const std::vector<std::string> &names, char **text, int **offsets);
// Replaces a name list by the given names (text and offsets).  0 or 2001.
int sp_set_name_list(NameList *list, const std::vector<std::string> &names);
// Installs the names as the model's stage names (replacing the old ones).  0 or 2001.
int sp_install_stage_names(KXmodel model, const std::vector<std::string> &names);
// Row and column of a name in the model's own numbering (the adders map them into stage
// order themselves).  The lookup's error, or 2302/2303 (the caller's code) for a name
// that is not there.
int sp_row_index_by_name(KXmodel model, const std::string &name, int *index);
int sp_col_index_by_name(KXmodel model, const std::string &name, int *index);

// Distribution keywords of the stoch file.  section 1 is BLOCKS.
constexpr int SP_SECTION_BLOCKS = 1;
int sp_dist_code(const std::string &keyword, int section);
// The keyword of a code ("UNKNOWN" for the block codes and any code without one).
const char *sp_dist_name(int code);
// Modification rule of a section header's third field.
int sp_rule_code(const std::string &keyword);
const char *sp_rule_name(int rule);
