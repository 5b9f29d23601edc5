// Internals of the MPS reader: the line source, the line record with its fields, and
// the reader state that the section handlers fill.
//
// The reader never writes into the model while it reads.  Everything a file holds is
// collected here first; only a file that was read to its end without a fault is
// turned into the model's arrays (mps_read_complete.cpp), and the model takes them in
// one step.  A failed read therefore leaves the model as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/mps_format.h"
#include "io/name_hash.h"
#include "kavor.h"
#include "runtime/timestamp.h"

// ---- Lines ---------------------------------------------------------------------

// The current line: its kept text, and its fields.  On a data line field[k] is field
// k+1 of the fixed layout (null when absent).  On a header line keyword is the
// keyword and args[] the further fields (fixed form: the argument in columns 15-22).
struct MpsLine {
  char text[MPS_LINE_MAX + 1];  // the line without its line feed, CR turned into blank
  int length;                   // characters kept in text
  bool longNonBlank;            // characters past MPS_LINE_MAX were cut and not all blank
  bool hasNul;                  // the line holds a zero byte
  bool header;
  const char *field[6];
  int count;                    // fields present (data line) or tokens kept (header)
  const char *keyword;
  const char *args[3];
  int nArgs;
  int tokens;                   // free form: tokens found before comments (7 = more than 6)
  char store[7][MPS_LINE_MAX + 1];
};

// Reads a file in blocks and hands out its physical lines one by one.
class MpsLineSource {
 public:
  explicit MpsLineSource(std::FILE *fp) : fp_(fp) {}
  ~MpsLineSource();
  MpsLineSource(const MpsLineSource &) = delete;
  MpsLineSource &operator=(const MpsLineSource &) = delete;
  // Allocates the block (no larger than a regular file needs); false when memory
  // runs out.
  bool init();
  // Next physical line into line.text (at most MPS_LINE_MAX characters kept).  Returns
  // 1 for a line, 0 at the end of the file, -1 for a read error.
  int next(MpsLine &line);
  // Back to the first line (for the second pass).
  bool rewind();
  long long line_number() const { return lineNo_; }

 private:
  bool fill();
  std::FILE *fp_;
  char *block_ = nullptr;
  std::size_t blockSize_ = 0;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false, error_ = false;
  long long lineNo_ = 0;
};

// True for lines that carry nothing: empty, only white space, or a comment ('*' in
// column 1).
bool mps_line_is_skipped(const MpsLine &line);

// Splits the line into fields.  section is the reader state that decides where the
// free-form tokens go.  Returns false when the free-form token count does not fit the
// section (the line is then invalid).
bool mps_split_fixed(MpsLine &line);
bool mps_split_free(MpsLine &line, int section);

// Keyword test by leading characters: the keyword of a header line begins with word.
bool mps_keyword_is(const MpsLine &line, const char *word);

// ---- Reader state ----------------------------------------------------------------

// An owner pair of a NameHash (name pointers and text pool) that the reader frees.
struct MpsNameTable {
  NameHash hash;
  char **names = nullptr;
  char *text = nullptr;
  bool created = false;
  MpsNameTable();
  ~MpsNameTable();
  MpsNameTable(const MpsNameTable &) = delete;
  MpsNameTable &operator=(const MpsNameTable &) = delete;
  // 0 or 2001.
  int create(std::uint32_t expected);
  // Index of name, or -1.
  int find(const char *name);
  // Index given to the new name; -1 when it is present; -2 when memory ran out.
  int insert(const char *name);
  int count() const { return static_cast<int>(hash.count); }
  const char *name(int i) const { return names[i]; }
};

// What the first pass counted.
struct MpsCounts {
  std::uint64_t rows = 0, columns = 0, nonzeros = 0, terms = 0, cones = 0, coneMembers = 0,
                sets = 0, setMembers = 0;
};

// The model's previous arrays while a completed read is being confirmed.
struct MpsModelArrays;

struct MpsReader {
  MpsReader() = default;
  ~MpsReader();
  MpsReader(const MpsReader &) = delete;
  MpsReader &operator=(const MpsReader &) = delete;

  // Call settings
  KXmodel model = nullptr;
  bool fixedForm = true;
  bool binaryDefault = false;  // integer-marked columns default to binary
  int objOrdinal = 0;
  bool keepFreeRows = false;
  int printLevel = 0;
  double infinity = 1e30;
  TimeStamp start{};

  // Line handling
  MpsLine line{};
  int state = MPS_EXPECT_NAME;
  bool secondPass = false;
  long long linesHandled = 0;
  MpsCounts counts;

  // Names
  MpsNameTable rows, cols, cones, dropped;
  bool hasTitle = false, hasObj = false, hasRhsName = false, hasRngName = false,
       hasBndName = false;
  std::string title, objName, rhsName, rngName, bndName;

  // Rows
  int nSeenN = 0;
  int objSense = KX_MIN;
  bool senseRead = false;
  std::vector<char> rowType;
  std::vector<double> rhs, range;
  std::vector<int> rangeCount;
  double objConst = 0.0;

  // Columns: entries are appended column after column while COLUMNS is read; columns
  // made later (bounds, quadratic or cone sections) have none.
  std::vector<int> colStart;
  std::vector<double> cost, lower, upper;
  std::vector<char> colType;
  std::vector<int> entryRow;
  std::vector<double> entryValue;
  std::string prevColumn;
  bool inColumn = false;
  int intMarker = 0;  // 0 continuous, 1 integer, 2 integer with binary default

  // Sets: types (1 to 3) and (column, set) pairs in the order read
  std::vector<unsigned char> setType;
  std::vector<int> memberCol, memberSet;
  int openSet = -1;

  // Semicontinuous columns: per column the order of its first SC line + 1 (0 = not
  // semicontinuous) and its semicontinuous lower bound
  std::vector<long long> scOrder;
  std::vector<double> scLower;
  long long scCounter = 0;

  // Quadratic terms (row -1 objective, -2 dropped row)
  std::vector<int> qRow, qCol1, qCol2;
  std::vector<double> qValue;
  int qCurrentRow = -1;
  bool quadLeft = false;

  // Cones
  std::vector<char> coneType;
  std::vector<int> coneStart, coneMember;

  // Set between the hand-over to the model and its confirmation.
  MpsModelArrays *previous = nullptr;

  // Messages through the model's log function at the given print level.
  void log(int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
};

// Result of a handler: 0 to go on, or an error code (2003 for faults of the file).
constexpr int MPS_FILE_FAULT = KXERR_ERROR_IN_MPS_FILE;

// Counts the file (first pass).  0, 2003 or 2002 (read error).
int mps_first_pass(MpsReader &r, MpsLineSource &src);

// Handles one line of the second pass in the current state, changing the state.
int mps_handle_line(MpsReader &r);
// End of the cone section (checks the last cone).
int mps_leave_cone_section(MpsReader &r);

// Column index of name, made as a new column (no entries, cost 0, bounds [0, inf),
// continuous) when it is not known yet; -2001 when memory runs out.
int mps_column_index(MpsReader &r, const char *name);

// Turns what was read into the model's arrays and hands them to the model, keeping
// the model's previous contents in r.previous.  Returns 0, 2003 (a fault found while
// completing: a column in two cones), 2030 (quadratic terms together with cones) or
// 2001.  On failure the model is unchanged.
int mps_complete_model(MpsReader &r);
// Gives the model back its previous contents (after a later failure).
void mps_rollback_model(MpsReader &r);
// Confirms the hand-over: frees the previous contents.
void mps_accept_model(MpsReader &r);
