#include "modules/model.hpp"

#include <gtest/gtest.h>

#include "log.hpp"
#include "support/fixtures.hpp"

namespace vexel {
namespace {

using test::config;
using test::session;

const char* const k_family_styles = R"(
[vexel.model]
style = "white"
opus_style = "purple"
sonnet_style = "blue"
)";

TEST(ModelModule, PicksTheFamilyStyleByIdThenDisplayName) {
  struct Case {
    std::string_view model;  // JSON of the `model` member
    std::string_view expected;
  };
  const Case cases[] = {
      // The identifier decides whenever it is present.
      {R"({"id": "claude-opus-4-1", "display_name": "Sonnet"})", "\x1b[35mSonnet\x1b[0m"},
      {R"({"display_name": "Claude SONNET 4"})", "\x1b[34mClaude SONNET 4\x1b[0m"},
      // haiku is found first and has no style of its own: the table's style, not the opus one.
      {R"({"display_name": "Claude Haiku"})", "\x1b[37mClaude Haiku\x1b[0m"},
      {R"({"id": "haiku-opus", "display_name": "X"})", "\x1b[37mX\x1b[0m"},
      // sonnet comes before opus.
      {R"({"id": "opus-sonnet", "display_name": "X"})", "\x1b[34mX\x1b[0m"},
      {R"({"display_name": "Mystery"})", "\x1b[37mMystery\x1b[0m"},
      // Lower-casing is Unicode's: an accented O stays accented.
      {R"({"id": "\u00d3PUS", "display_name": "X"})", "\x1b[37mX\x1b[0m"},
  };
  VexelConfig styled = config(k_family_styles);
  for (const auto& c : cases) {
    Context context = session(R"({"model": )" + std::string(c.model) + "}");
    EXPECT_EQ(render_model(context, styled), c.expected) << c.model;
  }
}

TEST(ModelModule, TheKelvinSignLowerCasesToK) {
  Context context = session(R"({"model": {"id": "HAI\u212aU", "display_name": "X"}})");
  EXPECT_EQ(render_model(context, config("[vexel.model]\nhaiku_style = 'green'")), "\x1b[32mX\x1b[0m");
}

TEST(ModelModule, BothTokensShareTheFamilyStyle) {
  VexelConfig styled = config(k_family_styles);
  Context context = session(R"({"model": {"id": "claude-opus-4-1", "display_name": "Opus 4.1"}})");
  EXPECT_EQ(render_model(context, styled), "\x1b[35mOpus 4.1\x1b[0m");
  EXPECT_EQ(render_model_id(context, styled), "\x1b[35mclaude-opus-4-1\x1b[0m");
  EXPECT_EQ(render_model(context, {}), "Opus 4.1");
  EXPECT_EQ(render_model(context, config("[vexel.model]\nsymbol = 'M '\nformat = '[$value]($style)'")), "Opus 4.1");
}

// Each token needs only its own field of the session's model.
TEST(ModelModule, EachTokenNeedsOnlyItsOwnField) {
  Context id_only = session(R"({"model": {"id": "claude-sonnet-4-6"}})");
  EXPECT_EQ(render_model_id(id_only, {}), "claude-sonnet-4-6");
  EXPECT_EQ(render_model(id_only, {}), std::nullopt);
  log::Capture capture;
  EXPECT_EQ(render_model(session(R"({"model": null})"), config("[vexel.model]\ndisabled = true")), std::nullopt);
  EXPECT_TRUE(capture.events().empty());
}

}  // namespace
}  // namespace vexel
