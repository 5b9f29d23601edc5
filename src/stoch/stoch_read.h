// The stoch file reader's state: the current line's fields and the entries being
// collected (a discrete INDEP distribution, a block, a scenario, a chance constraint),
// each added through the adders once it is complete.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "kavor.h"
#include "stoch/line_reader.h"

struct StocData;

// One element named by a data line: a public location in the model's numbering, or a
// stochastic parameter (col -8, row the parameter's index).
struct SpStocElem {
  int row = 0;
  int col = 0;
  bool bound = false;  // a bound line: its value fields lie one place further right
  bool param = false;
  int stv() const { return param ? row : -1; }
};

struct SpRealization {
  std::vector<int> rows, cols, stvs;
  std::vector<double> values;
};

struct SpStocReader {
  StocData *s;
  KXmodel m;
  SpLineReader r;
  // Fields of the current line; the seventh is read only for the third parameter of a
  // parametric bound line.
  std::string f[7];
  int nf = 0;
  int code = 0;  // distribution code of the current section
  int rule = 0;  // modification rule of the current section

  struct {
    bool active = false;
    int rule = 0, row = 0, col = 0, stv = -1;
    std::vector<double> values, probs;
  } rd_dist;
  struct {
    bool active = false;
    int rule = 0, code = 0, stage = 0;
    std::vector<SpRealization> realz;
    std::vector<double> probs;
  } rd_events;
  std::string block_name;  // whole, whatever its length
  struct {
    bool active = false;
    int rule = 0, index = 0, parent = -1, stage = 0;
    double prob = 0;
    SpRealization elems;
  } rd_scen;
  struct {
    bool active = false;
    int sense = 'G', type = 0;
    double prob = 0;
    std::vector<int> rows;
  } rd_chance;

  std::vector<std::string> scen_names, cc_names;
  std::unordered_map<std::string, int> scen_index, cc_index;

  // Line handlers (stoch_read_lines.cpp).
  int read_indep_line();
  int read_bl_line();
  int read_block_line();
  int start_scenario();
  int read_scenario_line();
  int start_joint_chance();
  int read_chance_line();
  int read_chance_member();
  int flush_pending();
  int flush_block();
  int flush_scenario();
  int flush_chance();

  // The element of the current line's first fields.
  int identify(SpStocElem *e);
  // Stage of an element, -1 when it has none.
  int elem_stage(const SpStocElem &e) const;
  // Field k as a number; false when absent or not a number.
  bool number(int k, double *v) const;
  bool ilist() const;
  bool mapped() const;
};
