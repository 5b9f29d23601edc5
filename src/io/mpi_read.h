// The MPI reader's working state for one read and the steps that its files share: the
// first pass that collects numbers, strings and stochastic parameter names, and the
// second pass that runs the section state machine and encodes the instructions.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/mpi_lines.h"
#include "kavor.h"

constexpr int MPI_FAULT = KXERR_ERROR_IN_MPI_FILE;

// States of the second pass.
enum MpiState { kMpiStart = 0, kMpiHeader = 1, kMpiObjHeader = 2, kMpiConHeader = 3,
                kMpiVariables = 4, kMpiCode = 5, kMpiEnd = 6 };

struct MpiVar {
  std::string name;
  double lower, start, upper;
  char type;
};

struct MpiReader {
  KXmodel model = nullptr;
  std::FILE *file = nullptr;
  MpiBlock block{};
  std::vector<char> buffer;
  std::unique_ptr<MpiLine> line;
  // Number and text of the last data line read, for the error report.
  int errLine = 0;
  std::string errText;

  std::vector<double> numbers;       // distinct values, sorted ascending
  std::vector<std::string> strings;  // distinct strings, sorted by byte value
  std::vector<std::string> stocNames;  // parameter names in order of first mention
  std::unordered_map<std::string, int> stocIndex;

  std::vector<MpiVar> vars;
  std::vector<int> varOrder;  // variable indices sorted by case-folded name
  std::vector<int> objSense, objStart, objProperty;
  std::vector<char> conType;
  std::vector<int> conStart, conProperty;
  std::vector<std::string> conNames;
  std::vector<int> code;  // codes and operand words
  std::string title, objName = "COST";
  long long objEnd = 0, conEnd = 0;
  bool constraintsRead = false;
  bool ended = false;  // ENDMODEL was met
  int declObjs = 0, declVars = 0, declCons = 0;

  // Set when reading the file failed (a directory, an I/O error): the input then ends
  // early, and the read reports 2002 rather than a fault of the text.
  bool readFailed = false;

  // Reads the next data line and splits it; false at the end of the input.
  bool next();
};

// Reads a word as a decimal number into *value (0 for a word that is no number).  False
// for a word that spells a value no decimal number gives: "nan", "inf", hexadecimal
// text, or a number beyond the double range such as 1e999.
bool mpi_number(const char *word, double *value);
// True when the word is an integer operand that fits 32 bits; its value in *value.
bool mpi_integer(const char *word, int *value);
// True when word begins with keyword.
bool mpi_begins(const char *word, const char *keyword);
// Property code of a convexity tag (the word begins with it), -1 for none.
int mpi_property_of_tag(const char *word);

// Second pass: the state machine over the whole file.
int mpi_encode(MpiReader &r);
