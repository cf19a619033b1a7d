/*
 * Turns an account profile into the status-line token. A template, by default "{label}", has its
 * placeholders filled from the profile, is trimmed, gets the configured symbol in front and is
 * styled. render_account first obtains the profile through get_account_profile and yields nothing
 * when no profile is available, so only render_account_text looks at the profile's contents.
 */
#include "modules/account.hpp"

#include "log.hpp"
#include "render/ansi.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  // The next search starts after the inserted value, so a value that itself contains the
  // placeholder is not replaced again: replacing "{label}" with "{label}x" in "{label}" gives
  // "{label}x" after one pass.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// The organization's name, or the label configured for it; the person's name
// when there is no organization.
std::string label_of(const AccountProfile& profile, const std::optional<AccountConfig>& table) {
  if (!profile.organization_name) return profile.account_display_name.value_or("");
  if (table && table->labels) {
    auto label = table->labels->find(*profile.organization_name);
    if (label != table->labels->end()) return label->second;
  }
  return *profile.organization_name;
}

}  // namespace

std::optional<std::string> render_account_text(const AccountProfile& profile, const VexelConfig& config) {
  const auto& table = config.account;
  std::string text = table && table->format ? *table->format : "{label}";
  // {label} is filled first, so a configured label or a name that contains another placeholder
  // such as {email} is then expanded by the later replacements.
  replace_all(text, "{label}", label_of(profile, table));
  replace_all(text, "{organization}", profile.organization_name.value_or(""));
  replace_all(text, "{display_name}", profile.account_display_name.value_or(""));
  replace_all(text, "{email}", profile.account_email.value_or(""));
  replace_all(text, "{tier}", profile.organization_tier.value_or(""));
  replace_all(text, "{type}", profile.organization_type.value_or(""));

  std::string_view trimmed = trim_unicode_whitespace(text);
  if (trimmed.empty()) {
    log::warn("vexel::modules::account", "vexel.account: rendered content is empty (all fields absent)");
    return std::nullopt;
  }
  // The symbol is added only after the emptiness check, so a symbol alone never keeps an otherwise
  // empty token on screen.
  std::string shown = (table && table->symbol ? *table->symbol : "") + std::string(trimmed);
  return apply_style(shown, table ? table->style : std::nullopt);
}

std::optional<std::string> render_account(const Context& context, const VexelConfig& config) {
  auto profile = get_account_profile(context, config);
  if (!profile) return std::nullopt;
  return render_account_text(*profile, config);
}

}  // namespace vexel
