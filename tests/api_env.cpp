#include <gtest/gtest.h>

#include "kavor.h"

TEST(Env, CreateAndDelete) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
  EXPECT_EQ(env, nullptr);
  EXPECT_EQ(KXdeleteEnv(&env), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXdeleteEnv(nullptr), KXERR_ILLEGAL_NULL_POINTER);
}
