// The static parameter table: one definition per parameter identifier, giving its
// name and description, its kind (4-byte int or 8-byte double), the record and field
// that hold its value, the level at which it may be set and read, the values the
// setters accept at each level, its conversions and the bounds reported by the range
// queries.  The named parameters come first, in catalogue order; the ParamInfo table
// that parameter files and description lookups walk is made from them.
#pragma once

#include <cstddef>

#include "kavor.h"

// Record that holds a parameter's value.
enum ParamHome : unsigned char {
  PH_NONE = 0,      // no home: the identifier is known but holds no value
  PH_LP,            // LpOptions
  PH_MIP,           // MipOptions
  PH_NLP,           // NlpOptions
  PH_GOP,           // GopOptions
  PH_IIS,           // IisOptions
  PH_TIMELIMIT,     // the time-limit value (one double)
  PH_CORR,          // CorrInductionOptions of the environment
  PH_MODEL,         // a field of the model record (see ParamModelFields)
  PH_STOC,          // the model's stochastic data, handled by the stochastic functions
  PH_VERSION        // a constant of the library
};

// Levels at which a parameter has a handler.
enum ParamAccess : unsigned char {
  PA_BOTH = 0,      // environment and model
  PA_MODEL_ONLY,    // 2011 on set and 2009 on get at environment level
  PA_ENV_ONLY,      // 2011 on set and 2009 on get at model level
  PA_READ_ONLY,     // 2011 on set at both levels
  PA_STOC,          // routed to the stochastic parameter functions
  PA_NO_HOME,       // 2011 on set and 2009 on get at both levels
  PA_RESERVED       // like PA_NO_HOME at environment level; 2029 at model level
};

// Storage type of the field (the kind of the parameter may differ: an int parameter
// can be a view of a double field).
enum ParamFieldType : unsigned char { PT_INT = 0, PT_DOUBLE };

// How an int parameter reads a double field.
enum ParamIntView : unsigned char {
  PV_NONE = 0,      // the field is an int
  PV_TRUNC,         // truncated toward zero (clamped to the int range)
  PV_TIME,          // -1 when negative, else truncated
  PV_LIMIT          // truncated; a negative value or one that does not fit reads INT_MAX
};

// Flags of a definition.
enum : unsigned {
  PF_NEG_TO_MINUS1 = 1u << 0,   // a negative value is stored as -1
  PF_NEG_TO_ZERO = 1u << 1,     // a negative value is stored as 0
  PF_OFF_SWITCH = 1u << 2,      // only 0 is stored (clears the flag); other values are ignored
  PF_SETS_FLAG = 1u << 3,       // storing the value sets the parameter flagId to 1
  PF_NEEDS_FLAG = 1u << 4,      // reading gives 2009 while the parameter flagId is 0
  PF_INSTALL_BREAK = 1u << 5,   // setting 1 (re)installs the user-break handler
  PF_SENSE_ERROR = 1u << 6,     // an unaccepted value gives KXERR_INVALID_OBJECTIVE_SENSE
  PF_READ_NEG_MINUS1 = 1u << 7, // a double read gives -1.0 for a negative field
  PF_ENV_NEG_INTMAX = 1u << 8,  // an int read at environment level gives INT_MAX when negative
  PF_IN_TABLE = 1u << 9,        // the parameter has a ParamInfo record
  PF_INT_QUERY = 1u << 10,      // KXgetIntParameterRange has an entry
  PF_DOU_QUERY = 1u << 11       // KXgetDouParameterRange has an entry
};

// Accepted values: lo..hi, each end open or closed, optionally excluding 0.
enum : unsigned char { PR_LO_OPEN = 1, PR_HI_OPEN = 2, PR_NO_ZERO = 4 };
struct ParamRange {
  double lo;
  double hi;
  unsigned char flags;
};

struct ParamDef {
  int id;
  const char *name;
  const char *description;
  int size;                 // 4 int, 8 double
  ParamHome home;
  ParamAccess access;
  ParamFieldType fieldType;
  ParamIntView intView;
  std::size_t offset;       // field offset within the home record
  unsigned flags;
  int flagId;               // the switch of a flag/value pair, else 0
  int constant;             // value of a version parameter
  ParamRange envRange;      // accepted at environment level
  ParamRange modelRange;    // accepted at model level
  double queryLo;           // bounds reported by the range queries
  double queryHi;
};

// Looks up the definition of an identifier; null when the identifier is unknown.
const ParamDef *par_find(int id);

// All definitions (named parameters first, in catalogue order) and their count.
const ParamDef *par_defs(int *count);

// The process-wide ParamInfo table: one record per named parameter in catalogue
// order, ended by an all-zero record.  It is writable: the parameter listing sorts it
// by identifier in place.
ParamInfo *par_param_table(void);

// Number of records of the ParamInfo table (without the end record); *total receives
// the sum over the records of max(name length, 12).
int par_count_params(int *total);
