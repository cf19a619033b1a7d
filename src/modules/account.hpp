#pragma once

#include <optional>
#include <string>

#include "config.hpp"
#include "context.hpp"

namespace vexel {

/// Who is logged in, from the account service's profile endpoint.
struct AccountProfile {
  std::optional<std::string> account_display_name;
  std::optional<std::string> account_email;
  std::optional<std::string> organization_name;
  std::optional<std::string> organization_tier;
  std::optional<std::string> organization_type;

  bool operator==(const AccountProfile&) const = default;
};

/// The profile for this session: the cache beside the transcript while fresh,
/// else the endpoint, else a stale entry of the same login.
std::optional<AccountProfile> get_account_profile(const Context& context, const VexelConfig& config);

/// The `vexel.account` token.
std::optional<std::string> render_account(const Context& context, const VexelConfig& config);

}  // namespace vexel
