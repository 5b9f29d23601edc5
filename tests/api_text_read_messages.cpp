// The text readers' own messages on standard output: written only at a print level
// above 1, with their texts as they stand, and ended with a line feed, so that what the
// caller prints next starts on a line of its own.
#include <string>

#include "api_mps_support.h"

using namespace mpstest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

struct Case {
  bool lpFormat;
  const char *text;
  int lpLevel, mipLevel;
  const char *printed;
};

TEST(TextReadMessages, EndWithALineFeed) {
  const Case cases[] = {
      // The MIP print level's default (2) is above 1, so the readers speak by default.
      {true, "min x\nst\nx >= 1\nend\n", 0, 2, "\nProcessed 4 lines in LP format.\n"},
      {true, "min x\nst\nx >= 1\n", 0, 2, "\nMissing token 'END'\nProcessed 3 lines in LP format.\n"},
      {false, "MINIMIZE\n x\nSUBJECT TO\n x > 1\nEND\n", 3, 0,
       "\nProcessed 5 lines in KAVOR format.\n"},
      {true, "min x\nst\nx > y\n", 0, 2, "\nError at line 3.\n"},
      {false, "\n\nfoo\n", 2, 0,
       "\nUnexpected or missing token. Invalid KAVOR format. \nError at line 3.\n"},
      // At 1 and below nothing is written, not even the line feed.
      {true, "min x\nst\nx >= 1\nend\n", 1, 1, ""},
      {true, "min x\nst\nx > y\n", 0, 0, ""},
  };
  for (const Case &c : cases) {
    EnvModel e;
    ASSERT_EQ(0, KXsetModelIntParameter(e.model, KX_IPARAM_LP_PRINTLEVEL, c.lpLevel));
    ASSERT_EQ(0, KXsetModelIntParameter(e.model, KX_IPARAM_MIP_PRINTLEVEL, c.mipLevel));
    const int len = static_cast<int>(std::string(c.text).size());
    CaptureStdout();
    if (c.lpFormat)
      KXreadLPStream(e.model, c.text, len);
    else
      KXreadKAVORStream(e.model, c.text, len);
    EXPECT_EQ(c.printed, GetCapturedStdout()) << c.text;
  }
}

}  // namespace
