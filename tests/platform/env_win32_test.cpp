// The environment as Windows keeps it: UTF-16, and names without case.
#include <gtest/gtest.h>

#include "platform/env.hpp"
#include "support/scoped_env.hpp"

namespace vexel::platform {
namespace {

TEST(EnvWindows, ValuesAreUtf8AndNamesKnowNoCase) {
  test::ScopedEnv set("Vexel_Test_Var", "\xC3\xA9\xE6\x97\xA5 \xF0\x9F\x92\xA4");
  EXPECT_EQ(env_var("VEXEL_TEST_VAR"), "\xC3\xA9\xE6\x97\xA5 \xF0\x9F\x92\xA4");
  EXPECT_TRUE(env_var_is_set("vexel_test_var"));

  test::ScopedEnv empty("VEXEL_TEST_EMPTY", "");
  EXPECT_EQ(env_var("VEXEL_TEST_EMPTY"), "");
  EXPECT_TRUE(env_var_is_set("VEXEL_TEST_EMPTY"));
  test::ScopedEnv unset("VEXEL_TEST_UNSET", std::nullopt);
  EXPECT_EQ(env_var("VEXEL_TEST_UNSET"), std::nullopt);
  EXPECT_FALSE(env_var_is_set("VEXEL_TEST_UNSET"));
}

// UTF-16 that pairs no surrogate is not Unicode: set, but with no value to use.
TEST(EnvWindows, ALoneSurrogateIsNotUnicode) {
  test::ScopedEnv lone("VEXEL_TEST_LONE",
                       "a\xED\xA0\x80"
                       "b");  // U+D800 alone, as utf8_from_utf16 writes it
  EXPECT_EQ(env_var("VEXEL_TEST_LONE"), std::nullopt);
  EXPECT_TRUE(env_var_is_set("VEXEL_TEST_LONE"));
}

}  // namespace
}  // namespace vexel::platform
