#pragma once

#include <optional>
#include <string>

#include "account/account_profile.hpp"
#include "config/config.hpp"
#include "session/context.hpp"

namespace vexel {

/// The account text for `profile`: the template filled in and trimmed, the
/// symbol in front, styled; nothing (after a warning) when it comes out empty.
std::optional<std::string> render_account_text(const AccountProfile& profile, const VexelConfig& config);

/// The `vexel.account` token.
std::optional<std::string> render_account(const Context& context, const VexelConfig& config);

}  // namespace vexel
