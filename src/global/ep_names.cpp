// Operator names of the operator listing at the start of a global run, and the set of
// operators that the global optimiser can bound.
#include <cstring>

#include "global/gop.h"

namespace {

// Turns operator codes into printable text and tells which operators the global search must
// refuse. The two functions share no state: gop_ep_name looks a code up in the constant table and
// appends its text to a caller's buffer, while gop_op_supported answers from a fixed list of
// refusals. gop_build_derived relies on that answer to end a run whose atomic model holds a
// nonlinear operator that is refused.
struct EpName {
  int code;
  const char *text;
};

// The numbering has gaps, for example 1095 and the stretch from 1099 to 1160, so a position in the
// table cannot stand in for the code; the lookup compares the code field instead.
const EpName kNames[] = {
    {0, " EP_NO_OP "},
    {1001, " EP_PLUS "},
    {1002, " EP_MINUS "},
    {1003, " EP_MULTIPLY "},
    {1004, " EP_DIVIDE "},
    {1005, " EP_POWER "},
    {1006, " EP_EQUAL "},
    {1007, " EP_NOT_EQUAL "},
    {1008, " EP_LTOREQ "},
    {1009, " EP_GTOREQ "},
    {1010, " EP_LTHAN "},
    {1011, " EP_GTHAN "},
    {1012, " EP_AND "},
    {1013, " EP_OR "},
    {1014, " EP_NOT "},
    {1015, " EP_PERCENT "},
    {1016, " EP_POSATE "},
    {1017, " EP_NEGATE "},
    {1018, " EP_ABS "},
    {1019, " EP_SQRT "},
    {1020, " EP_LOG "},
    {1021, " EP_LN "},
    {1022, " EP_PI "},
    {1023, " EP_SIN "},
    {1024, " EP_COS "},
    {1025, " EP_TAN "},
    {1026, " EP_ATAN2 "},
    {1027, " EP_ATAN "},
    {1028, " EP_ASIN "},
    {1029, " EP_ACOS "},
    {1030, " EP_EXP "},
    {1031, " EP_MOD "},
    {1032, " EP_FALSE "},
    {1033, " EP_TRUE "},
    {1034, " EP_IF "},
    {1035, " EP_PSN "},
    {1036, " EP_PSL "},
    {1037, " EP_LGM "},
    {1038, " EP_SIGN "},
    {1039, " EP_FLOOR "},
    {1040, " EP_FPA "},
    {1041, " EP_FPL "},
    {1042, " EP_PEL "},
    {1043, " EP_PEB "},
    {1044, " EP_PPS "},
    {1045, " EP_PPL "},
    {1046, " EP_PTD "},
    {1047, " EP_PCX "},
    {1048, " EP_WRAP "},
    {1049, " EP_PBN "},
    {1050, " EP_PFS "},
    {1051, " EP_PFD "},
    {1052, " EP_PHG "},
    {1053, " EP_RAND "},
    {1054, " EP_USER "},
    {1055, " EP_SUM "},
    {1056, " EP_AVG "},
    {1057, " EP_MIN "},
    {1058, " EP_MAX "},
    {1059, " EP_NPV "},
    {1060, " EP_VAND "},
    {1061, " EP_VOR "},
    {1062, " EP_PUSH_NUM "},
    {1063, " EP_PUSH_VAR "},
    {1064, " EP_NORMDENS "},
    {1065, " EP_NORMINV "},
    {1066, " EP_TRIAINV "},
    {1067, " EP_EXPOINV "},
    {1068, " EP_UNIFINV "},
    {1069, " EP_MULTINV "},
    {1070, " EP_USRCOD "},
    {1071, " EP_SUMPROD "},
    {1072, " EP_SUMIF   "},
    {1073, " EP_VLOOKUP "},
    {1074, " EP_VPUSH_NUM "},
    {1075, " EP_VPUSH_VAR "},
    {1076, " EP_VMULT "},
    {1077, " EP_SQR "},
    {1078, " EP_SINH "},
    {1079, " EP_COSH "},
    {1080, " EP_TANH "},
    {1081, " EP_ASINH "},
    {1082, " EP_ACOSH "},
    {1083, " EP_ATANH "},
    {1084, " EP_LOGB "},
    {1085, " EP_LOGX "},
    {1086, " EP_LNX "},
    {1087, " EP_TRUNC "},
    {1088, " EP_NORMSINV "},
    {1089, "EP_INT "},
    {1090, " EP_PUSH_STR "},
    {1091, " EP_VPUSH_STR "},
    {1092, " EP_PUSH_SVAR "},
    {1093, " EP_NORMPDF "},
    {1094, " EP_NORMCDF "},
    {1096, " EP_LNPSNX  "},
    {1097, " EP_LNCPSN  "},
    {1098, " EP_XEXPNAX "},
    {1161, " EP_RADIANS "},
    {1162, " EP_DEGREES "},
    {1163, " EP_ROUND "},
    {1164, " EP_ROUNDUP "},
    {1165, " EP_ROUNDDOWN "},
    {1166, " EP_ERF "},
};

}  // namespace

// The name is appended, not written from the start, so text must already hold a terminated string.
// With size 10 and "ab" in the buffer, 7 characters fit, and code 1001 adds " EP_PLU" plus the
// terminator.
void gop_ep_name(char *text, size_t size, int code) {
  if (!text || size == 0) return;
  // Stays in place when the table has no entry for the code, so an unknown operator still leaves a
  // visible mark in the listing.
  const char *name = " ?????? ";
  for (const EpName &e : kNames)
    if (e.code == code) {
      name = e.text;
      break;
    }
  const size_t used = std::strlen(text);
  // Besides skipping a full buffer, this keeps the unsigned subtraction below from wrapping round
  // to a huge count.
  if (used + 1 >= size) return;
  std::strncat(text, name, size - used - 1);
}

// This is a deny list: a code not named here, even one missing from the name table, yields 1. The
// caller therefore tests for a nonlinear operator first and asks only about those.
int gop_op_supported(int code) {
  switch (code) {
    case EP_PPL: case EP_PTD: case EP_PCX: case EP_PBN: case EP_PFS: case EP_PFD: case EP_PHG:
    case EP_RAND: case EP_USER: case EP_NPV: case EP_NORMINV: case EP_TRIAINV: case EP_EXPOINV:
    case EP_UNIFINV: case EP_MULTINV:
      return 0;
    default:
      return 1;
  }
}
