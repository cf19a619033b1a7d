/*
 * Tests render_account_text. It picks a name from an AccountProfile, may swap it for a configured
 * label, fills the format's placeholders, then trims the result, prefixes the symbol and wraps it
 * in the style.
 */
#include "modules/account.hpp"

#include <gtest/gtest.h>

#include "log.hpp"

namespace vexel {
namespace {

// Sets only the two fields the label cases use; every other field keeps its default.
AccountProfile profile(std::optional<std::string> organization, std::optional<std::string> display_name) {
  AccountProfile p;
  p.organization_name = std::move(organization);
  p.account_display_name = std::move(display_name);
  return p;
}

// By default the organization is shown, and the display name only when the organization is absent.
// Labels match the organization name exactly, case included. An empty organization is not replaced
// by the display name, so the result is nothing.
TEST(RenderAccountText, TheLabel) {
  VexelConfig labelled;
  labelled.account.emplace().labels = std::map<std::string, std::string>{{"Acme", "Work"}, {"acme2", "x"}};
  struct Case {
    AccountProfile profile;
    const VexelConfig& config;
    std::optional<std::string> expected;
  };
  const VexelConfig plain;
  const Case cases[] = {
      {profile("Acme", "Jo"), plain, "Acme"},        {profile("Acme", "Jo"), labelled, "Work"},
      {profile("Acme2", "Jo"), labelled, "Acme2"},  // labels match exactly
      {profile(std::nullopt, "Jo"), labelled, "Jo"}, {profile("", "Jo"), plain, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(render_account_text(c.profile, c.config), c.expected);
}

TEST(RenderAccountText, PlaceholdersTrimSymbolAndStyle) {
  // The aggregate order is display name, email (absent here), organization, tier, type.
  AccountProfile p{"Jo", std::nullopt, "Acme", "max", "team"};
  VexelConfig config;
  auto& table = config.account.emplace();
  table.format = "{display_name} <{email}> {organization}/{tier}/{type} {label} {other}";
  // An absent field renders empty, and {label} without a matching label is the organization.
  // Unknown placeholders stay as written.
  EXPECT_EQ(render_account_text(p, config), "Jo <> Acme/max/team Acme {other}");

  table.format = "  {tier}\t ";
  table.symbol = "@ ";
  // Blanks and tabs around the filled format are trimmed before the symbol is prefixed. A
  // blank-only style counts as no style.
  EXPECT_EQ(render_account_text(p, config), "@ max");
  table.style = "bold";
  EXPECT_EQ(render_account_text(p, config), "\x1b[1m@ max\x1b[0m");
  table.style = "  ";
  EXPECT_EQ(render_account_text(p, config), "@ max");
}

TEST(RenderAccountText, AnEmptyResultWarnsAndShowsNothing) {
  VexelConfig config;
  config.account.emplace().symbol = "@";
  log::Capture capture;
  // Even with a symbol set, empty content gives no output and logs exactly one warning.
  EXPECT_EQ(render_account_text(AccountProfile{}, config), std::nullopt);
  ASSERT_EQ(capture.events().size(), 1u);
  EXPECT_EQ(capture.events()[0].level, log::Level::warn);
  EXPECT_EQ(capture.events()[0].target, "vexel::modules::account");
  EXPECT_EQ(capture.events()[0].message, "vexel.account: rendered content is empty (all fields absent)");
}

}  // namespace
}  // namespace vexel
