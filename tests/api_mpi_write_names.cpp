// Writing MPI files: names and strings that the reader would take for other words.  A
// kind of names that cannot all be read back as themselves is written as generated
// names, so that the file reads back into the same lists; a string that cannot be read
// back stops the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_mpi_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;
using kxmpi::ScratchFile;

int load(KXmodel m, InstModel &im, const std::vector<const char *> &strings) {
  if (KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1)) return -1;
  if (KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1)) return -1;
  if (!strings.empty() &&
      KXloadStringData(m, static_cast<int>(strings.size()), strings.data()) != 0)
    return -2;
  return im.load(m);
}

// min x0 + x1 + x2 with the rows x0 + x1 <= 3, x1 + x2 <= 3 and x2 + x0 >= 1.
InstModel three_by_three() {
  InstModel im;
  im.nVars = 3;
  im.lower.assign(3, 0.0);
  im.upper.assign(3, 10.0);
  im.start = {1.0, 2.0, 3.0};
  im.numbers = {3.0, 1.0};
  im.objective.var(0).var(1).op(EP_PLUS).var(2).op(EP_PLUS);
  im.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(1).var(2).op(EP_PLUS).num(0).op(EP_MINUS));
  im.rows.push_back(Code().var(2).var(0).op(EP_PLUS).num(1).op(EP_MINUS));
  im.rowTypes = "LLG";
  return im;
}

int read_back(KXmodel m, const ScratchFile &f) {
  if (KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1) ||
      KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1))
    return -1;
  testing::internal::CaptureStdout();
  const int rc = KXreadMPIFile(m, f.c_str());
  testing::internal::GetCapturedStdout();
  return rc;
}

std::string var_name(KXmodel m, int j) {
  char s[512] = {0};
  EXPECT_EQ(KXgetVariableNamej(m, j, s), 0);
  return s;
}

std::string con_name(KXmodel m, int i) {
  char s[512] = {0};
  EXPECT_EQ(KXgetConstraintNamei(m, i, s), 0);
  return s;
}

struct NameCase {
  const char *what;
  std::vector<std::string> vars, cons;
  bool varsKept, consKept;
};

TEST(MpiWriteNames, NamesThatReadBackAsOtherWordsAreGenerated) {
  const std::vector<NameCase> cases = {
      {"plain names are kept", {"x", "y", "z"}, {"r1", "r2", "r3"}, true, true},
      {"names apart only in case", {"x", "X", "y"}, {"r1", "r2", "r3"}, false, true},
      {"a name twice", {"x", "x", "y"}, {"r1", "r2", "r3"}, false, true},
      {"a blank inside", {"a b", "y", "z"}, {"r1", "r 2", "r3"}, false, false},
      {"a section word", {"x", "OBJECTIVESx", "y"}, {"r1", "CONSTRAINTS", "r3"}, false, false},
      {"the end word", {"x", "y", "z"}, {"ENDMODEL", "r2", "r3"}, true, false},
      {"operator names", {"EP_VPUSH_STR", "y", "z"}, {"r1", "EP_PUSH_VAR", "r3"}, false, false},
      {"a generated name in other case", {"x", "c0000002", ""}, {"r1", "r2", "r3"}, false, true},
  };
  for (const NameCase &c : cases) {
    SCOPED_TRACE(c.what);
    EnvModel a, b;
    InstModel im = three_by_three();
    ASSERT_EQ(load(a.model, im, {}), 0);
    std::vector<std::string> vars = c.vars, cons = c.cons;
    std::vector<char *> vp, cp;
    for (std::string &s : vars) vp.push_back(&s[0]);
    for (std::string &s : cons) cp.push_back(&s[0]);
    ASSERT_EQ(KXloadNameData(a.model, "names", nullptr, nullptr, nullptr, nullptr, cp.data(),
                             vp.data(), nullptr),
              0);
    ScratchFile f("names.mpi");
    ASSERT_EQ(KXwriteMPIFile(a.model, f.c_str()), 0);
    ASSERT_EQ(read_back(b.model, f), 0) << f.read();
    int rows = 0;
    ASSERT_EQ(KXgetInfo(b.model, KX_IINFO_NUM_CONS, &rows), 0);
    ASSERT_EQ(rows, 3) << f.read();
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 64, 8), kxmpi::lists(b.model, 64, 8));
    char gen[16];
    for (int j = 0; j < 3; ++j) {
      std::snprintf(gen, sizeof gen, "C%07d", j);
      EXPECT_EQ(var_name(b.model, j), c.varsKept ? c.vars[j] : gen);
    }
    for (int i = 0; i < 3; ++i) {
      std::snprintf(gen, sizeof gen, "R%07d", i);
      EXPECT_EQ(con_name(b.model, i), c.consKept ? c.cons[i] : gen);
    }
  }
}

// A string operand is data and cannot be renamed: one that would read back as another
// string or not at all stops the writer with 2008.  Strings shaped like the words of a
// function header (a row type letter, a sense word) read back as strings.
TEST(MpiWriteNames, StringsThatCannotBeReadBackAreRefused) {
  const struct {
    std::string text;
    int rc;
  } cases[] = {{"alpha", 0}, {"!bang", 0}, {"Lx", 0}, {"L", 0}, {"N", 0},
               {"MAXX", 0}, {"KX_MIN", 0}, {"a b", 2008}, {"tab\there", 2008},
               {"", 2008}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EnvModel a, b;
    InstModel im = three_by_three();
    // x0 + x1 + (s == s) - 3 <= 0 holds the string twice.
    im.rows[0] = Code().var(0).var(1).op(EP_PLUS).op(EP_PUSH_STR, 0).op(EP_PUSH_STR, 0)
                     .op(EP_EQUAL).op(EP_PLUS).num(0).op(EP_MINUS);
    ASSERT_EQ(load(a.model, im, {c.text.c_str()}), 0);
    ScratchFile f("strings.mpi");
    ASSERT_EQ(KXwriteMPIFile(a.model, f.c_str()), c.rc);
    if (c.rc) continue;
    ASSERT_EQ(read_back(b.model, f), 0) << f.read();
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 64, 8), kxmpi::lists(b.model, 64, 8));
  }
}

}  // namespace

namespace {

// Names too wide for a line stop the writer with 2057 also when the first variable has
// no name (the file written then had lines that the reader cuts); the widest name that
// fits reads back.
TEST(MpiWriteNames, WideNamesAfterAnUnnamedFirstVariable) {
  const std::string fits(181, 'w'), wide(182, 'w');
  const struct {
    std::string var1, con0;
    int rc;
  } cases[] = {{fits, "r", 0}, {"y", fits, 0}, {wide, "r", 2057}, {"y", wide, 2057}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.var1.size() * 1000 + c.con0.size());
    EnvModel a, b;
    InstModel im = three_by_three();
    ASSERT_EQ(load(a.model, im, {}), 0);
    std::string v0, v1 = c.var1, v2 = "z", r0 = c.con0, r1 = "r1", r2 = "r2";
    char *vp[] = {&v0[0], &v1[0], &v2[0]}, *cp[] = {&r0[0], &r1[0], &r2[0]};
    ASSERT_EQ(KXloadNameData(a.model, "wide", nullptr, nullptr, nullptr, nullptr, cp, vp, nullptr),
              0);
    ScratchFile f("wide.mpi");
    ASSERT_EQ(KXwriteMPIFile(a.model, f.c_str()), c.rc);
    if (c.rc) continue;
    ASSERT_EQ(read_back(b.model, f), 0) << f.read();
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 64, 8), kxmpi::lists(b.model, 64, 8));
    EXPECT_EQ(var_name(b.model, 1), c.var1);
    EXPECT_EQ(con_name(b.model, 0), c.con0);
  }
}

}  // namespace

namespace {

// Stochastic parameters keep their loaded names only when every name reads back as
// itself and as no other parameter; otherwise all of them are written with generated
// names.  Before, the names "p q" and "p r" were written as they are, read back as the
// one parameter p, and the two pushes became the same parameter.
TEST(MpiWriteNames, StochasticParameterNamesStayDistinct) {
  struct Case {
    std::vector<std::string> names;
    bool kept;
  };
  const Case cases[] = {
      {{"p", "q"}, true},
      {{"p q", "p r"}, false},             // blanks: both would read back as p
      {{"dup", "dup"}, false},             // one name for two parameters
      {{"SP000001", ""}, false},           // the generated name of the unnamed parameter
      {{"SP000000", "SP000001"}, true},    // each its own generated name
      {{std::string(240, 's'), "q"}, false},  // the push line would pass 256 characters
  };
  const std::string text =
      "BEGINMODEL S\nVARIABLES\nx 0 0 5 C\nOBJECTIVES\nOBJ MIN\nEP_PUSH_VAR x\n"
      "EP_PUSH_SPAR a\nEP_MULTIPLY\nEP_PUSH_SPAR b\nEP_PLUS\n"
      "CONSTRAINTS\nR L\nEP_PUSH_VAR x\nEP_PUSH_SPAR b\nEP_MULTIPLY\nEP_PUSH_NUM 1\nEP_MINUS\n"
      "ENDMODEL\n";
  for (const Case &k : cases) {
    SCOPED_TRACE(k.names[0] + "," + k.names[1]);
    EnvModel a, b;
    ScratchFile in("spar.mpi", text), out("spar_out.mpi");
    testing::internal::CaptureStdout();
    ASSERT_EQ(KXreadMPIFile(a.model, in.c_str()), 0);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> names = k.names;
    char *ptrs[] = {&names[0][0], &names[1][0]};
    ASSERT_EQ(KXloadStocParNames(a.model, 2, ptrs), 0);
    ASSERT_EQ(KXwriteMPIFile(a.model, out.c_str()), 0);
    const std::string written = out.read();
    testing::internal::CaptureStdout();
    ASSERT_EQ(KXreadMPIFile(b.model, out.c_str()), 0) << written;
    testing::internal::GetCapturedStdout();
    kxmpi::expect_same_lists(kxmpi::lists(a.model, 32, 4), kxmpi::lists(b.model, 32, 4));
    for (int p = 0; p < 2; ++p) {
      char generated[16];  // padded to 12 characters
      std::snprintf(generated, sizeof generated, "%-12s", ("SP00000" + std::to_string(p)).c_str());
      const std::string line =
          std::string("    EP_PUSH_SPAR ") + (k.kept ? k.names[p] : std::string(generated)) + "\n";
      EXPECT_NE(written.find(line), std::string::npos) << written;
    }
  }
}

}  // namespace
