// The operator table of MPI files and the operand forms that reader and writer share.
#include "io/mpi_format.h"

#include <cstring>

namespace {

// One row of the table below. The lookups scan the rows from the top, by name for reading and by
// code for writing, so where two rows share a code their order decides which one a code search
// meets first.
struct OpName {
  int code;
  const char *name;
};

// Every operator name of the format with its code; EP_PUSH_SVAR and EP_PUSH_SPAR both
// stand for 1092, and 1096 to 1099 have no name.
const OpName kOperators[] = {
    {1001, "EP_PLUS"},
    {1002, "EP_MINUS"},
    {1003, "EP_MULTIPLY"},
    {1004, "EP_DIVIDE"},
    {1005, "EP_POWER"},
    {1006, "EP_EQUAL"},
    {1007, "EP_NOT_EQUAL"},
    {1008, "EP_LTOREQ"},
    {1009, "EP_GTOREQ"},
    {1010, "EP_LTHAN"},
    {1011, "EP_GTHAN"},
    {1012, "EP_AND"},
    {1013, "EP_OR"},
    {1014, "EP_NOT"},
    {1015, "EP_PERCENT"},
    {1016, "EP_POSATE"},
    {1017, "EP_NEGATE"},
    {1018, "EP_ABS"},
    {1019, "EP_SQRT"},
    {1020, "EP_LOG"},
    {1021, "EP_LN"},
    {1022, "EP_PI"},
    {1023, "EP_SIN"},
    {1024, "EP_COS"},
    {1025, "EP_TAN"},
    {1026, "EP_ATAN2"},
    {1027, "EP_ATAN"},
    {1028, "EP_ASIN"},
    {1029, "EP_ACOS"},
    {1030, "EP_EXP"},
    {1031, "EP_MOD"},
    {1032, "EP_FALSE"},
    {1033, "EP_TRUE"},
    {1034, "EP_IF"},
    {1035, "EP_PSN"},
    {1036, "EP_PSL"},
    {1037, "EP_LGM"},
    {1038, "EP_SIGN"},
    {1039, "EP_FLOOR"},
    {1040, "EP_FPA"},
    {1041, "EP_FPL"},
    {1042, "EP_PEL"},
    {1043, "EP_PEB"},
    {1044, "EP_PPS"},
    {1045, "EP_PPL"},
    {1046, "EP_PTD"},
    {1047, "EP_PCX"},
    {1048, "EP_WRAP"},
    {1049, "EP_PBN"},
    {1050, "EP_PFS"},
    {1051, "EP_PFD"},
    {1052, "EP_PHG"},
    {1053, "EP_RAND"},
    {1054, "EP_USER"},
    {1055, "EP_SUM"},
    {1056, "EP_AVG"},
    {1057, "EP_MIN"},
    {1058, "EP_MAX"},
    {1059, "EP_NPV"},
    {1060, "EP_VAND"},
    {1061, "EP_VOR"},
    {1062, "EP_PUSH_NUM"},
    {1063, "EP_PUSH_VAR"},
    {1064, "EP_NORMDENS"},
    {1065, "EP_NORMINV"},
    {1066, "EP_TRIAINV"},
    {1067, "EP_EXPOINV"},
    {1068, "EP_UNIFINV"},
    {1069, "EP_MULTINV"},
    {1070, "EP_USRCOD"},
    {1071, "EP_SUMPROD"},
    {1072, "EP_SUMIF"},
    {1073, "EP_VLOOKUP"},
    {1074, "EP_VPUSH_NUM"},
    {1075, "EP_VPUSH_VAR"},
    {1076, "EP_VMULT"},
    {1077, "EP_SQR"},
    {1078, "EP_SINH"},
    {1079, "EP_COSH"},
    {1080, "EP_TANH"},
    {1081, "EP_ASINH"},
    {1082, "EP_ACOSH"},
    {1083, "EP_ATANH"},
    {1084, "EP_LOGB"},
    {1085, "EP_LOGX"},
    {1086, "EP_LNX"},
    {1087, "EP_TRUNC"},
    {1088, "EP_NORMSINV"},
    {1089, "EP_INT"},
    {1090, "EP_PUSH_STR"},
    {1091, "EP_VPUSH_STR"},
    {1092, "EP_PUSH_SVAR"},
    {1092, "EP_PUSH_SPAR"},
    {1093, "EP_NORMPDF"},
    {1094, "EP_NORMCDF"},
    {1095, "EP_LSQ"},
    {1100, "EP_PBT"},
    {1101, "EP_PBTINV"},
    {1102, "EP_PBNINV"},
    {1103, "EP_PCC"},
    {1104, "EP_PCCINV"},
    {1105, "EP_PCXINV"},
    {1106, "EP_EXPN"},
    {1107, "EP_PFDINV"},
    {1108, "EP_PGA"},
    {1109, "EP_PGAINV"},
    {1110, "EP_PGE"},
    {1111, "EP_PGEINV"},
    {1112, "EP_PGU"},
    {1113, "EP_PGUINV"},
    {1114, "EP_PHGINV"},
    {1115, "EP_PLA"},
    {1116, "EP_PLAINV"},
    {1117, "EP_PLG"},
    {1118, "EP_PLGINV"},
    {1119, "EP_LGT"},
    {1120, "EP_LGTINV"},
    {1121, "EP_LGNM"},
    {1122, "EP_LGNMINV"},
    {1123, "EP_NGBN"},
    {1124, "EP_NGBNINV"},
    {1125, "EP_NRM"},
    {1126, "EP_PPT"},
    {1127, "EP_PPTINV"},
    {1128, "EP_PPSINV"},
    {1129, "EP_PTDINV"},
    {1130, "EP_TRIAN"},
    {1131, "EP_UNIFM"},
    {1132, "EP_PWB"},
    {1133, "EP_PWBINV"},
    {1134, "EP_NRMINV"},
    {1135, "EP_TRIANINV"},
    {1136, "EP_EXPNINV"},
    {1137, "EP_UNIFMINV"},
    {1138, "EP_MLTNMINV"},
    {1139, "EP_BTDENS"},
    {1140, "EP_BNDENS"},
    {1141, "EP_CCDENS"},
    {1142, "EP_CXDENS"},
    {1143, "EP_EXPDENS"},
    {1144, "EP_FDENS"},
    {1145, "EP_GADENS"},
    {1146, "EP_GEDENS"},
    {1147, "EP_GUDENS"},
    {1148, "EP_HGDENS"},
    {1149, "EP_LADENS"},
    {1150, "EP_LGDENS"},
    {1151, "EP_LGTDENS"},
    {1152, "EP_LGNMDENS"},
    {1153, "EP_NGBNDENS"},
    {1154, "EP_NRMDENS"},
    {1155, "EP_PTDENS"},
    {1156, "EP_PSDENS"},
    {1157, "EP_TDENS"},
    {1158, "EP_TRIADENS"},
    {1159, "EP_UNIFDENS"},
    {1160, "EP_WBDENS"},
    {1161, "EP_RADIANS"},
    {1162, "EP_DEGREES"},
    {1163, "EP_ROUND"},
    {1164, "EP_ROUNDUP"},
    {1165, "EP_ROUNDDOWN"},
    {1166, "EP_ERF"},
};

// These bounds are the lowest and highest codes in kOperators and must move with it. A row added
// outside them would still be found by name, but mpi_name_of_opcode would give it the empty name.
constexpr int kFirstCode = 1001;
constexpr int kLastCode = 1166;

}  // namespace

// Compares the word with each table name in turn. Since the codes start at 1001, -1 cannot be
// mistaken for an operator.
int mpi_opcode_of_name(const char *name) {
  // The tokenizer leaves null for words a line does not have, and strcmp must not be given null.
  if (!name) return -1;
  for (const OpName &op : kOperators)
    if (std::strcmp(op.name, name) == 0) return op.code;
  return -1;
}

// The caller's buffer must not be null, as it is written to before the code is looked at. The
// longest names, such as EP_ROUNDDOWN, have 12 characters and fill MPI_OPNAME_SIZE exactly with
// their terminator.
void mpi_name_of_opcode(int code, char *buffer) {
  // Emptying the buffer first covers both ways of finding no name: a code outside the range, which
  // returns at the next line, and one such as 1097, which passes the range test but matches no
  // row.
  buffer[0] = '\0';
  if (code < kFirstCode || code > kLastCode) return;
  // The writer spells 1092 as EP_PUSH_SPAR.
  if (code == EP_PUSH_SPAR) {
    // Without this case the scan below would stop at EP_PUSH_SVAR, which comes first in the table.
    // A file that uses EP_PUSH_SVAR is therefore read as 1092 and named EP_PUSH_SPAR when written.
    std::strcpy(buffer, "EP_PUSH_SPAR");
    return;
  }
  for (const OpName &op : kOperators)
    if (op.code == code) {
      std::strcpy(buffer, op.name);
      return;
    }
}

// Works on the code alone, so both spellings of 1092 get the same form. The reader's first pass,
// collect_line, does not call this function but tests operator names itself; a new operator that
// carries numbers, strings or stochastic parameter names needs a branch there too, or its operands
// are absent from the tables built before encoding.
MpiOperand mpi_operand_form(int code) {
  switch (code) {
    case EP_PUSH_NUM: return MpiOperand::kNumber;
    case EP_PUSH_VAR: return MpiOperand::kVariable;
    case EP_PUSH_STR: return MpiOperand::kString;
    case EP_PUSH_SPAR: return MpiOperand::kStocPar;
    case EP_VPUSH_NUM: return MpiOperand::kNumbers;
    case EP_VPUSH_VAR: return MpiOperand::kVariables;
    case EP_VPUSH_STR: return MpiOperand::kStrings;
    case EP_SUMPROD: return MpiOperand::kTwoInts;
    case EP_VLOOKUP: return MpiOperand::kLookup;
    // For a = 2 and b = 3 the operator line is followed by 2 variable lines and (2 + 1) x 3 = 9
    // number lines.
    case EP_LSQ: return MpiOperand::kLsq;
    case EP_USER:
    case EP_USRCOD:
    case EP_SUMIF:
    case EP_SUM:
    case EP_AVG:
    case EP_MAX:
    case EP_MIN:
    case EP_NPV:
    case EP_VAND:
    case EP_VOR:
    case EP_MLTNMINV:
    case EP_MULTINV:
    case EP_VMULT: return MpiOperand::kOneInt;
    // Operators such as EP_PLUS end up here, but so does a code that is no operator at all, -1
    // included. kNone therefore does not show that a code is valid.
    default: return MpiOperand::kNone;
  }
}
