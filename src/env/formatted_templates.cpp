// The built-in report templates of KXgetFormattedInfo.  Each ends with a row whose
// name is empty.  Text rows carry the format used for SQL statements as well.
#include "env/formatted_info.h"

namespace {

// Index 0: linear summary.
const FormattedInfo kLinear[] = {
    {1200, "KX_IINFO_NUM_CONS", "n_cons", "%8d,", ""},
    {1201, "KX_IINFO_NUM_VARS", "n_vars", "%8d,", ""},
    {1202, "KX_IINFO_NUM_NONZ", "nonz", "%8d,", ""},
    {1251, "KX_DINFO_POBJ", "pobj", "%22.12g,", ""},
    {1260, "KX_IINFO_SIM_ITER", "sim_iter", "%11d,", ""},
    {1259, "KX_IINFO_BAR_ITER", "bar_iter", "%11d,", ""},
    {1261, "KX_IINFO_NLP_ITER", "nlp_iter", "%11d,", ""},
    {1262, "KX_IINFO_ELAPSED_TIME", "etime", "%11d,", ""},
    {1250, "KX_IINFO_METHOD", "method", "%5d,", ""},
    {1255, "KX_IINFO_MODEL_STATUS", "status", "%5d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nerr", "%5d ", ""},
    {0, "", "", "", ""},
};

// Index 1: linear and nonlinear summary.
const FormattedInfo kNonlinear[] = {
    {1200, "KX_IINFO_NUM_CONS", "n_cons", "%8d,", ""},
    {1201, "KX_IINFO_NUM_VARS", "n_vars", "%8d,", ""},
    {1202, "KX_IINFO_NUM_NONZ", "nonz", "%8d,", ""},
    {1251, "KX_DINFO_POBJ", "pobj", "%22.12g,", ""},
    {1253, "KX_DINFO_PINFEAS", "pinf", "%22.12g,", ""},
    {1260, "KX_IINFO_SIM_ITER", "sim_iter", "%11d,", ""},
    {1259, "KX_IINFO_BAR_ITER", "bar_iter", "%11d,", ""},
    {1261, "KX_IINFO_NLP_ITER", "nlp_iter", "%11d,", ""},
    {1271, "KX_IINFO_NLP_CALL_FUN", "ncalfun", "%11d,", ""},
    {1272, "KX_IINFO_NLP_CALL_DEV", "ncaldev", "%11d,", ""},
    {1273, "KX_IINFO_NLP_CALL_HES", "ncalhes", "%11d,", ""},
    {1262, "KX_IINFO_ELAPSED_TIME", "etime", "%11d,", ""},
    {1250, "KX_IINFO_METHOD", "method", "%5d,", ""},
    {1255, "KX_IINFO_MODEL_STATUS", "status", "%5d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nerr", "%5d ", ""},
    {0, "", "", "", ""},
};

// Index 2: global solver summary.
const FormattedInfo kGlobal[] = {
    {1655, "KX_IINFO_GOP_STATUS", "status", " %u,", ""},
    {1665, "KX_IINFO_GOP_TOT_TIME", "goptime", " %u,", ""},
    {1678, "KX_DINFO_GOP_FIRST_TIME", "firsttime", " %22.3f,", ""},
    {1679, "KX_DINFO_GOP_BEST_TIME", "besttime", " %22.3f,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "err", " %u,", ""},
    {1661, "KX_IINFO_GOP_BBITER", "niter", " %u,", ""},
    {1650, "KX_DINFO_GOP_OBJ", "gopobj", " %22.12g,", ""},
    {1654, "KX_DINFO_GOP_BESTBOUND", "bestbnd", " %22.12g,", ""},
    {1216, "KX_IINFO_NUM_NLP_VARS", "nl_vars", " %u,", ""},
    {1215, "KX_IINFO_NUM_NLP_CONS", "nl_cons", " %u,", ""},
    {1204, "KX_IINFO_NUM_INT", "int_vars", " %u,", ""},
    {1201, "KX_IINFO_NUM_VARS", "n_vars", " %u,", ""},
    {1200, "KX_IINFO_NUM_CONS", "n_cons", " %u,", ""},
    {1202, "KX_IINFO_NUM_NONZ", "Annz", " %u,", ""},
    {1660, "KX_IINFO_GOP_BOX", "nbox", " %u,", ""},
    {1666, "KX_IINFO_GOP_MAXDEPTH", "maxdepth", " %u,", ""},
    {1664, "KX_IINFO_GOP_ACTIVEBOXES", "act_box", " %u,", ""},
    {1659, "KX_IINFO_GOP_NEWSOL", "it_newsol", " %u,", ""},
    {1662, "KX_IINFO_GOP_SUBITER", "subiter", " %u ", ""},
    {0, "", "", "", ""},
};

// Index 3: integer solver summary with reduced sizes.
const FormattedInfo kIntegerReduced[] = {
    {1201, "KX_IINFO_NUM_VARS", "n_vars", " %u,", ""},
    {1200, "KX_IINFO_NUM_CONS", "n_cons", " %u,", ""},
    {1202, "KX_IINFO_NUM_NONZ", "nonz", " %u,", ""},
    {1204, "KX_IINFO_NUM_INT", "int_vars", " %u,", ""},
    {1210, "KX_IINFO_NUM_RDVARS", "n_vars_red", " %u,", ""},
    {1209, "KX_IINFO_NUM_RDCONS", "n_cons_red", " %u,", ""},
    {1211, "KX_IINFO_NUM_RDNONZ", "nonzeros_red", " %u,", ""},
    {1212, "KX_IINFO_NUM_RDINT", "n_int_red", " %u,", ""},
    {1300, "KX_IINFO_MIP_STATUS", "MIPstatus", " %u,", ""},
    {1302, "KX_DINFO_MIP_BESTBOUND", "bestbound", " %22.12g,", ""},
    {1301, "KX_DINFO_MIP_OBJ", "MIPobjval", " %22.12g,", ""},
    {1308, "KX_IINFO_MIP_LPCOUNT", "LP_count", " %u,", ""},
    {1306, "KX_IINFO_MIP_BRANCHCOUNT", "Branch_count", " %u,", ""},
    {1303, "KX_IINFO_MIP_SIM_ITER", "sim_iter", " %u,", ""},
    {1304, "KX_IINFO_MIP_BAR_ITER", "bar_iter", " %u,", ""},
    {1305, "KX_IINFO_MIP_NLP_ITER", "nlp_iter", " %u,", ""},
    {1312, "KX_IINFO_MIP_NUM_TOTAL_CUTS", "totcuts", " %u,", ""},
    {1347, "KX_DINFO_MIP_TOT_TIME", "tottime", " %.2f,", ""},
    {1348, "KX_DINFO_MIP_OPT_TIME", "opttime", " %.2f,", ""},
    {1349, "KX_DINFO_MIP_HEU_TIME", "heutime", " %.2f,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nerr", " %u", ""},
    {0, "", "", "", ""},
};

// Index 4: integer solver summary.
const FormattedInfo kInteger[] = {
    {1300, "KX_IINFO_MIP_STATUS", "MIPstatus", " %u,", ""},
    {1302, "KX_DINFO_MIP_BESTBOUND", "bestbound", " %22.12g,", ""},
    {1301, "KX_DINFO_MIP_OBJ", "MIPobjval", " %22.12g,", ""},
    {1353, "KX_DINFO_MIP_PFEAS", "PFEAS", " %.2e,", ""},
    {1354, "KX_DINFO_MIP_INTPFEAS", "INTFEAS", " %.2e,", ""},
    {1308, "KX_IINFO_MIP_LPCOUNT", "LP_count", " %u,", ""},
    {1306, "KX_IINFO_MIP_BRANCHCOUNT", "Branch_count", " %u,", ""},
    {1303, "KX_IINFO_MIP_SIM_ITER", "sim_iter", " %u,", ""},
    {1304, "KX_IINFO_MIP_BAR_ITER", "bar_iter", " %u,", ""},
    {1305, "KX_IINFO_MIP_NLP_ITER", "nlp_iter", " %u,", ""},
    {1312, "KX_IINFO_MIP_NUM_TOTAL_CUTS", "totcuts", " %u,", ""},
    {1347, "KX_DINFO_MIP_TOT_TIME", "tottime", " %.2f,", ""},
    {1348, "KX_DINFO_MIP_OPT_TIME", "opttime", " %.2f,", ""},
    {1349, "KX_DINFO_MIP_HEU_TIME", "heutime", " %.2f,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nerr", " %u", ""},
    {0, "", "", "", ""},
};

// Index 5: one-line record of a linear solve.
const FormattedInfo kLinearRecord[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %-16s ,", " '%s',"},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%5d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%5d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%5d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%5d,", ""},
    {1250, "KX_IINFO_METHOD", "nMETH", "%5d,", ""},
    {1251, "KX_DINFO_POBJ", "dBEST_OBJ", "%22.12g,", ""},
    {1253, "KX_DINFO_PINFEAS", "dPFEAS", "%12g,", ""},
    {1254, "KX_DINFO_DINFEAS", "dDFEAS", "%12g,", ""},
    {1262, "KX_IINFO_ELAPSED_TIME", "fTIME_TOT", "%9d,", ""},
    {1260, "KX_IINFO_SIM_ITER", "nSIM_ITER", "%9d,", ""},
    {1259, "KX_IINFO_BAR_ITER", "nBAR_ITER", "%9d,", ""},
    {1255, "KX_IINFO_MODEL_STATUS", "nSTAT", "%5d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%5d", ""},
    {0, "", "", "", ""},
};

// Index 6: one-line record of a nonlinear solve.
const FormattedInfo kNonlinearRecord[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %-16s ,", " '%s', "},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%5d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%5d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%5d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%5d,", ""},
    {1250, "KX_IINFO_METHOD", "nMETH", "%5d,", ""},
    {1251, "KX_DINFO_POBJ", "dBEST_OBJ", "%22.12g,", ""},
    {1253, "KX_DINFO_PINFEAS", "dPFEAS", "%12g,", ""},
    {1254, "KX_DINFO_DINFEAS", "dDFEAS", "%12g,", ""},
    {1262, "KX_IINFO_ELAPSED_TIME", "fTOT_TIME", "%9d,", ""},
    {1260, "KX_IINFO_SIM_ITER", "nSIM_ITER", "%9d,", ""},
    {1259, "KX_IINFO_BAR_ITER", "nBAR_ITER", "%9d,", ""},
    {1261, "KX_IINFO_NLP_ITER", "nNLP_ITER", "%9d,", ""},
    {1255, "KX_IINFO_MODEL_STATUS", "nSTAT", "%5d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%5d", ""},
    {0, "", "", "", ""},
};

// Index 7: one-line record of a global solve.
const FormattedInfo kGlobalRecord[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %-16s ,", " '%s', "},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%5d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%5d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%5d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%5d,", ""},
    {1650, "KX_DINFO_GOP_OBJ", "dBEST_OBJ", "%22.12g,", ""},
    {1654, "KX_DINFO_GOP_BESTBOUND", "dBEST_BND", "%22.12g,", ""},
    {1665, "KX_IINFO_GOP_TOT_TIME", "fTIME_TOT", "%9u,", ""},
    {1678, "KX_DINFO_GOP_FIRST_TIME", "fTIME_FIRST", "%9.3f,", ""},
    {1679, "KX_DINFO_GOP_BEST_TIME", "fTIME_BEST", "%9.3f,", ""},
    {1651, "KX_IINFO_GOP_SIM_ITER", "nSIM_ITER", "%9d,", ""},
    {1652, "KX_IINFO_GOP_BAR_ITER", "nBAR_ITER", "%9d,", ""},
    {1653, "KX_IINFO_GOP_NLP_ITER", "nNLP_ITER", "%9d,", ""},
    {1656, "KX_IINFO_GOP_LPCOUNT", "nLP_TOT", "%9d,", ""},
    {1657, "KX_IINFO_GOP_NLPCOUNT", "nNLP_TOT", "%9d,", ""},
    {1658, "KX_IINFO_GOP_MIPCOUNT", "nMIP_TOT", "%9d,", ""},
    {1663, "KX_IINFO_GOP_MIPBRANCH", "nBRAN_TOT", "%9u,", ""},
    {1660, "KX_IINFO_GOP_BOX", "nBOX_TOT", "%9u,", ""},
    {1664, "KX_IINFO_GOP_ACTIVEBOXES", "nACT_BOX", "%9u,", ""},
    {1666, "KX_IINFO_GOP_MAXDEPTH", "nDEP_MAX", "%9u,", ""},
    {1661, "KX_IINFO_GOP_BBITER", "nBB_ITER", "%9u,", ""},
    {1662, "KX_IINFO_GOP_SUBITER", "nSUB_ITER", "%9u,", ""},
    {1659, "KX_IINFO_GOP_NEWSOL", "nNEW_SOL", "%9u,", ""},
    {1655, "KX_IINFO_GOP_STATUS", "nSTAT", "%5u,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%5d", ""},
    {0, "", "", "", ""},
};

// Index 8: one-line record of an integer solve.
const FormattedInfo kIntegerRecord[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %-16s ,", " '%s', "},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%5d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%5d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%5d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%5d,", ""},
    {1301, "KX_DINFO_MIP_OBJ", "dBEST_OBJ", "%22.12g,", ""},
    {1302, "KX_DINFO_MIP_BESTBOUND", "dBEST_BND", "%22.12g,", ""},
    {1353, "KX_DINFO_MIP_PFEAS", "dPFEAS", "%12g,", ""},
    {1354, "KX_DINFO_MIP_INTPFEAS", "dINT_PFEAS", "%12g,", ""},
    {1347, "KX_DINFO_MIP_TOT_TIME", "fTIME_TOT", "%9g,", ""},
    {1349, "KX_DINFO_MIP_HEU_TIME", "fTIME_HEU", "%9g,", ""},
    {1348, "KX_DINFO_MIP_OPT_TIME", "fTIME_OPT", "%9g,", ""},
    {1303, "KX_IINFO_MIP_SIM_ITER", "nSIM_ITER", "%9d,", ""},
    {1304, "KX_IINFO_MIP_BAR_ITER", "nBAR_ITER", "%9d,", ""},
    {1308, "KX_IINFO_MIP_LPCOUNT", "nLP_TOT", "%9u,", ""},
    {1306, "KX_IINFO_MIP_BRANCHCOUNT", "nBRAN_TOT", "%9u,", ""},
    {1312, "KX_IINFO_MIP_NUM_TOTAL_CUTS", "nCUTS_TOT", "%9u,", ""},
    {1300, "KX_IINFO_MIP_STATUS", "nSTAT", "%5d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%5d", ""},
    {0, "", "", "", ""},
};

// Index 9: one-line record of an integer solve, second form.
const FormattedInfo kIntegerRecord2[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %-16s ,", " '%s', "},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%5d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%5d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%5d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%5d,", ""},
    {1300, "KX_IINFO_MIP_STATUS", "nSTAT", "%5d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%5d,", ""},
    {1301, "KX_DINFO_MIP_OBJ", "dBEST_OBJ", "%22.12g,", ""},
    {1302, "KX_DINFO_MIP_BESTBOUND", "dBEST_BND", "%22.12g,", ""},
    {1353, "KX_DINFO_MIP_PFEAS", "dPFEAS", "%12g,", ""},
    {1354, "KX_DINFO_MIP_INTPFEAS", "dINT_PFEAS", "%12g,", ""},
    {1347, "KX_DINFO_MIP_TOT_TIME", "fTIME_TOT", "%9g,", ""},
    {1349, "KX_DINFO_MIP_HEU_TIME", "fTIME_HEU", "%9g,", ""},
    {1348, "KX_DINFO_MIP_OPT_TIME", "fTIME_OPT", "%9g,", ""},
    {1303, "KX_IINFO_MIP_SIM_ITER", "nSIM_ITER", "%9d,", ""},
    {1304, "KX_IINFO_MIP_BAR_ITER", "nBAR_ITER", "%9d,", ""},
    {1305, "KX_IINFO_MIP_NLP_ITER", "nNLP_ITER", "%9d,", ""},
    {1308, "KX_IINFO_MIP_LPCOUNT", "nNLP_TOT", "%9u,", ""},
    {1306, "KX_IINFO_MIP_BRANCHCOUNT", "nBRAN_TOT", "%9u,", ""},
    {1312, "KX_IINFO_MIP_NUM_TOTAL_CUTS", "nCUTS_TOT", "%9u", ""},
    {0, "", "", "", ""},
};

// Index 11 (and 12): model statistics.
const FormattedInfo kModelStats[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %s ,", " '%s', "},
    {2001, "KX_SINFO_MODEL_SOURCE", "sSOURCE", " %s ,", " '%s', "},
    {22, "KX_IINFO_OBJSENSE", "nOBJDIR", "%d,", ""},
    {1200, "KX_IINFO_NUM_CONS", "nCONS", "%d,", ""},
    {1241, "KX_IINFO_NUM_CONS_N", "nCONS_N", "%d,", ""},
    {1237, "KX_IINFO_NUM_CONS_L", "nCONS_L", "%d,", ""},
    {1239, "KX_IINFO_NUM_CONS_G", "nCONS_G", "%d,", ""},
    {1238, "KX_IINFO_NUM_CONS_E", "nCONS_E", "%d,", ""},
    {1240, "KX_IINFO_NUM_CONS_R", "nCONS_R", "%d,", ""},
    {1215, "KX_IINFO_NUM_NLP_CONS", "nCONS_NL", "%d,", ""},
    {1201, "KX_IINFO_NUM_VARS", "nVARS", "%d,", ""},
    {1242, "KX_IINFO_NUM_VARS_LB", "nVARS_L", "%d,", ""},
    {1243, "KX_IINFO_NUM_VARS_UB", "nVARS_U", "%d,", ""},
    {1244, "KX_IINFO_NUM_VARS_LUB", "nVARS_LU", "%d,", ""},
    {1245, "KX_IINFO_NUM_VARS_FR", "nVARS_FR", "%d,", ""},
    {1246, "KX_IINFO_NUM_VARS_FX", "nVARS_FX", "%d,", ""},
    {1204, "KX_IINFO_NUM_INT", "nVARS_GI", "%d,", ""},
    {1203, "KX_IINFO_NUM_BIN", "nVARS_BI", "%d,", ""},
    {1232, "KX_IINFO_NUM_VARS_CARD", "nVARS_CR", "%d,", ""},
    {1233, "KX_IINFO_NUM_VARS_SOS1", "nVARS_S1", "%d,", ""},
    {1234, "KX_IINFO_NUM_VARS_SOS2", "nVARS_S2", "%d,", ""},
    {1235, "KX_IINFO_NUM_VARS_SOS3", "nVARS_S3", "%d,", ""},
    {1236, "KX_IINFO_NUM_VARS_SCONT", "nVARS_SC", "%d,", ""},
    {1216, "KX_IINFO_NUM_NLP_VARS", "nVARS_NL", "%d,", ""},
    {1223, "KX_IINFO_NUM_CONES", "nCONES", "%d,", ""},
    {1202, "KX_IINFO_NUM_NONZ", "nNNZ_LP", "%d,", ""},
    {1207, "KX_IINFO_NUM_NLP_NONZ", "nNNZ_NL", "%d,", ""},
    {1208, "KX_IINFO_NUM_NLPOBJ_NONZ", "nNNZ_NLO", "%d,", ""},
    {1206, "KX_IINFO_NUM_QC_NONZ", "nNNZ_QC", "%d,", ""},
    {1224, "KX_IINFO_NUM_CONE_NONZ", "nNNZ_CONE", "%d,", ""},
    {2222, "KX_IINFO_STOC_NUM_STAGES", "nSTAGES", "%d,", ""},
    {1249, "KX_IINFO_NUM_SPARS", "nSPARS", "%d,", ""},
    {2221, "KX_DINFO_STOC_NUM_SCENARIOS", "nSCENS", "%g,", ""},
    {2233, "KX_DINFO_STOC_NUM_ROWS_DETEQI", "nCONSDEQ", "%g,", ""},
    {2231, "KX_DINFO_STOC_NUM_COLS_DETEQI", "nVARSDEQ", "%g", ""},
    {0, "", "", "", ""},
};

// Index 13: irreducible infeasible set record.
const FormattedInfo kIisRecord[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %s ,", " '%s', "},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%d,", ""},
    {556, "KX_IPARAM_IIS_INFEAS_NORM", "nNORM", "%d,", ""},
    {560, "KX_IPARAM_IIS_METHOD", "nMETH", "%d,", ""},
    {1856, "KX_IINFO_IIS_TOT_TIME", "fTIME_TOT", "%d,", ""},
    {1217, "KX_IINFO_NUM_SUF_ROWS", "nROWS_SUF", "%d,", ""},
    {1218, "KX_IINFO_NUM_IIS_ROWS", "nROWS_IIS", "%d,", ""},
    {1219, "KX_IINFO_NUM_SUF_BNDS", "nBNDS_SUF", "%d,", ""},
    {1220, "KX_IINFO_NUM_IIS_BNDS", "nBNDS_IIS", "%d,", ""},
    {1851, "KX_IINFO_IIS_SIM_ITER", "nSIM_ITER", "%d,", ""},
    {1850, "KX_IINFO_IIS_BAR_ITER", "nBAR_ITER", "%d,", ""},
    {1852, "KX_IINFO_IIS_NLP_ITER", "nNLP_ITER", "%d,", ""},
    {1858, "KX_IINFO_IIS_LPCOUNT", "nLP_TOT", "%d,", ""},
    {1860, "KX_IINFO_IIS_MIPCOUNT", "nMIP_TOT", "%d,", ""},
    {1859, "KX_IINFO_IIS_NLPCOUNT", "nNLP_TOT", "%d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%d", ""},
    {0, "", "", "", ""},
};

// Index 14: irreducible unbounded set record.
const FormattedInfo kIusRecord[] = {
    {2000, "KX_SINFO_MODEL_FILENAME", "sNAME", " %s ,", " '%s', "},
    {990, "KX_IPARAM_VER_MAJOR", "nMAJ", "%d,", ""},
    {991, "KX_IPARAM_VER_MINOR", "nMIN", "%d,", ""},
    {992, "KX_IPARAM_VER_BUILD", "nBLD", "%d,", ""},
    {993, "KX_IPARAM_VER_REVISION", "nREV", "%d,", ""},
    {1867, "KX_IINFO_IUS_TOT_TIME", "fTIME_TOT", "%d,", ""},
    {1221, "KX_IINFO_NUM_SUF_COLS", "nCOLS_SUF", "%d,", ""},
    {1222, "KX_IINFO_NUM_IUS_COLS", "nCOLS_IUS", "%d,", ""},
    {1862, "KX_IINFO_IUS_SIM_ITER", "nSIM_ITER", "%d,", ""},
    {1861, "KX_IINFO_IUS_BAR_ITER", "nBAR_ITER", "%d,", ""},
    {1863, "KX_IINFO_IUS_NLP_ITER", "nNLP_ITER", "%d,", ""},
    {1869, "KX_IINFO_IUS_LPCOUNT", "nLP_TOT", "%d,", ""},
    {1871, "KX_IINFO_IUS_MIPCOUNT", "nMIP_TOT", "%d,", ""},
    {1870, "KX_IINFO_IUS_NLPCOUNT", "nNLP_TOT", "%d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%d", ""},
    {0, "", "", "", ""},
};

// Index 15: stochastic solve record.
const FormattedInfo kStocRecord[] = {
    {2004, "KX_SINFO_STOC_FILENAME", "sNAME", " %-18s ,", " '%s', "},
    {603, "KX_IPARAM_STOC_METHOD", "nMETHOD", "%6d,", ""},
    {2201, "KX_DINFO_STOC_EVOBJ", "dEVOBJ", "%22g,", ""},
    {2202, "KX_DINFO_STOC_EVPI", "dEVPI", "%13g,", ""},
    {2287, "KX_DINFO_STOC_EVMU", "dEVMU", "%13g,", ""},
    {2203, "KX_DINFO_STOC_PINFEAS", "dPFEAS", "%13g,", ""},
    {2204, "KX_DINFO_STOC_DINFEAS", "dDFEAS", "%13g,", ""},
    {2207, "KX_IINFO_STOC_SIM_ITER", "nSIM_ITER", "%8d,", ""},
    {2208, "KX_IINFO_STOC_BAR_ITER", "nBAR_ITER", "%8d,", ""},
    {2209, "KX_IINFO_STOC_NLP_ITER", "nNLP_ITER", "%8d,", ""},
    {2244, "KX_IINFO_STOC_NUM_NBF_CUTS", "nNBF_CUTS", "%8d,", ""},
    {2245, "KX_IINFO_STOC_NUM_NBO_CUTS", "nNBO_CUTS", "%8d,", ""},
    {2217, "KX_DINFO_STOC_TOTAL_TIME", "fTIME_TOT", "%8.2f,", ""},
    {2218, "KX_IINFO_STOC_STATUS", "nSTAT", "%4d,", ""},
    {1999, "KX_IINFO_ERR_OPTIM", "nERR", "%6d ", ""},
    {0, "", "", "", ""},
};

}  // namespace

// Maps an index to one of the constant tables above. The tables have static storage, so the caller
// must not free or change them, and the pointer stays valid for the whole run. No row count is
// returned: format_builtin finds the length by walking to the row with the empty name, so a table
// without that row would be read past its end. Built-in rows get no exemption later on;
// fmt_format_template runs them through the same fmt_check and length bounds as rows read from a
// file.
const FormattedInfo *fmt_builtin_template(int index) {
  // A new index needs a case here and also has to pass the range test in format_builtin, which
  // refuses anything above 15. That test casts to unsigned, so -1 becomes a huge number and is
  // refused before it gets here.
  switch (index) {
    // Eleven rows, with widths that line up successive records. The values bound is 143
    // characters: ten integer rows at 12 each and 23 for "%22.12g,". The last format ends in a
    // blank instead of a comma, so the record has no empty field at its end. Since
    // fmt_format_template returns the status of the last row it prints, the read of
    // KX_IINFO_ERR_OPTIM decides the result of the call, and moving that row would change what the
    // caller gets back.
    case 0: return kLinear;
    // The rows of index 0 in the same order, with four inserted: pinf after pobj, and the three
    // call counts after nlp_iter. Code that picks columns by position cannot treat the two alike,
    // as sim_iter is the fifth column in index 0 and the sixth here.
    case 1: return kNonlinear;
    // Integers print with %u here, so print_int converts them to unsigned first: a value still at
    // its starting -1 shows as 4294967295, where index 0 would show -1. The two " %22.3f," rows
    // count 316 characters each towards the bound, 632 of 860 in all, because an f conversion can
    // print 309 integer digits. The error row is fifth and the subiter row last, so it is the
    // subiter read that gives the returned status.
    case 2: return kGlobal;
    // Eight size rows come first, four for the model and four for its reduced form, with variables
    // ahead of constraints, the reverse of index 0. The three " %.2f," rows take 945 of the 1184
    // characters in the bound, so one more f row costs far more room than one more integer row,
    // which adds 12.
    case 3: return kIntegerReduced;
    // The last thirteen rows of index 3 in the same order, with the two feasibility rows added
    // after MIPobjval. A precision carries over to the label format as well: " %.2e," becomes "
    // %.2s,", which prints at most two characters of a label, so PFEAS appears as PF.
    case 4: return kInteger;
    // Begins with a text row, which has a second format for SQL. When KX_IPARAM_FMT_ISSQL reads as
    // 1 the value is printed through " '%s'," and is not padded, while the header still follows
    // the first format. If the name cannot be read, " %-16s ," holds no d or e to replace, so it
    // prints one blank padded to 16 and the columns after it stay in place.
    case 5: return kLinearRecord;
    // Index 5 with an nNLP_ITER row added before the status. The label of the elapsed time also
    // differs, fTOT_TIME here and fTIME_TOT there, which matters to a reader that finds columns by
    // header text.
    case 6: return kNonlinearRecord;
    // The total time is an integer row and the first and best times are double rows, since kind_of
    // takes the kind from IINFO or DINFO in the name. Giving the total time "%9.3f," would fail
    // fmt_check, and the whole report would end with KXERR_ERROR_IN_INPUT. A width does not cut: a
    // ten-digit count under "%9u," prints in full and pushes the later columns one place to the
    // right.
    case 7: return kGlobalRecord;
    // Times use "%9g,", which keeps six significant digits, so 12345.67 prints as 12345.7. Without
    // a precision in the format, their labels are not shortened. Status and error come last, so
    // the error read supplies the returned status.
    case 8: return kIntegerRecord;
    // Status and error move up to sixth and seventh place, ahead of the objective, and nNLP_ITER
    // is added. The error row therefore carries a comma here, and nCUTS_TOT, now last, has none;
    // its read gives the returned status. Swapping the last row of any table means moving the
    // comma with it.
    case 9: return kIntegerRecord2;
    // Shares its table with the next label, so both indexes give the same report. None of the 35
    // rows has a width, so fields are separated but not aligned. The three stochastic counts are
    // double rows printed with %g, which turns 1000000 into 1e+06. Two text rows count 260
    // characters each, taken from the longer SQL format: 255 for the text and 5 around it.
    case 11:
    case 12: return kModelStats;
    // Names containing IPARAM, here the version, norm and method rows, are read with
    // KXgetModelIntParameter, and the IINFO rows with KXgetInfo. Both end in print_int, so the
    // record shows no difference between them.
    case 13: return kIisRecord;
    // Built like index 13 but four rows shorter: the norm and method parameters are gone, and one
    // pair of column counts stands where index 13 has a pair for rows and a pair for bounds.
    case 14: return kIusRecord;
    // The name comes from item 2004 instead of 2000 and is padded to 18 characters, and there are
    // no version rows, so the second column is already the method. "%22g," sets a width but no
    // precision, so dEVOBJ shows six significant digits, against twelve for the objectives printed
    // with "%22.12g,".
    case 15: return kStocRecord;
    // Index 10 ends up here, as its listing is built by fmt_param_listing and has no table.
    // format_builtin branches off for 10 before it calls this function, and it has to, because it
    // reads rows[n].name without testing for null.
    default: return nullptr;
  }
}
