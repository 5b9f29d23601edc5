// Distribution and modification-rule keywords of the stoch file, in both directions.
#include <cstring>
#include <string>

#include "stoch/smps_io.h"

namespace {

struct Keyword {
  const char *name;
  int code;
};

// Both sp_dist_code and sp_dist_name scan this table, so a row added here serves reading and
// writing alike.
const Keyword kDists[] = {
    {"BINOMIAL", KX_DIST_BINOMIAL},
    {"DISCRETE", KX_DIST_DISCRETE},
    {"NEGATIVE_BINOMIAL", KX_DIST_NEGATIVE_BINOMIAL},
    {"GEOMETRIC", KX_DIST_GEOMETRIC},
    {"POISSON", KX_DIST_POISSON},
    {"LOGARITHMIC", KX_DIST_LOGARITHMIC},
    {"HYPER_GEOMETRIC", KX_DIST_HYPER_GEOMETRIC},
    {"BETA", KX_DIST_BETA},
    {"CAUCHY", KX_DIST_CAUCHY},
    {"CHI_SQUARE", KX_DIST_CHI_SQUARE},
    {"EXPONENTIAL", KX_DIST_EXPONENTIAL},
    {"F_DISTRIBUTION", KX_DIST_F_DISTRIBUTION},
    {"GAMMA", KX_DIST_GAMMA},
    {"GUMBEL", KX_DIST_GUMBEL},
    {"LAPLACE", KX_DIST_LAPLACE},
    {"LOGNORMAL", KX_DIST_LOGNORMAL},
    {"LOGISTIC", KX_DIST_LOGISTIC},
    {"NORMAL", KX_DIST_NORMAL},
    {"PARETO", KX_DIST_PARETO},
    {"STABLE_PARETIAN", KX_DIST_STABLE_PARETIAN},
    {"STUDENTS_T", KX_DIST_STUDENTS_T},
    {"TRIANGULAR", KX_DIST_TRIANGULAR},
    {"UNIFORM", KX_DIST_UNIFORM},
    {"WEIBULL", KX_DIST_WEIBULL},
    {"WILCOXON", KX_DIST_WILCOXON},
};

// The position in this array is the rule code itself, so "MULTIPLY" is 3; reordering it changes
// what sp_rule_code returns, and its length is repeated as 5 in both rule functions.
const char *const kRules[] = {"REPLACE", "ADD", "SUB", "MULTIPLY", "DIVIDE"};

}  // namespace

// The section is tested first because the same word means different things: DISCRETE gives
// KX_DIST_DISCRETE_BLOCK in a blocks section and KX_DIST_DISCRETE elsewhere. The match is exact
// and case-sensitive.
int sp_dist_code(const std::string &keyword, int section) {
  if (section == SP_SECTION_BLOCKS) {
    if (keyword == "DISCRETE") return KX_DIST_DISCRETE_BLOCK;
    if (keyword == "LINTRAN") return KX_DIST_LINTRAN;
    return KX_DIST_BLOCK_OTHER;
  }
  for (const Keyword &k : kDists)
    if (keyword == k.name) return k.code;
  return KX_DIST_UNKNOWN;
}

const char *sp_dist_name(int code) {
  for (const Keyword &k : kDists)
    if (k.code == code) return k.name;
  return "UNKNOWN";
}

int sp_rule_code(const std::string &keyword) {
  for (int r = 0; r < 5; ++r)
    if (keyword == kRules[r]) return r;
  // An unrecognized keyword is not reported; the caller gets the replace rule, just as
  // sp_rule_name answers "REPLACE" for a code outside 0 to 4.
  return KX_REPLACE;
}

const char *sp_rule_name(int rule) { return rule >= 0 && rule < 5 ? kRules[rule] : kRules[0]; }
