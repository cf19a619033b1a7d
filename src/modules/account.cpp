#include "modules/account.hpp"

namespace vexel {

std::optional<AccountProfile> get_account_profile(const Context&, const VexelConfig&) { return std::nullopt; }

std::optional<std::string> render_account(const Context&, const VexelConfig&) { return std::nullopt; }

}  // namespace vexel
