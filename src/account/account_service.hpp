#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "account/retry_after.hpp"

/// The request rules shared by the usage and profile endpoints of the account service.
namespace vexel {

/// `VEXEL_API_BASE_URL`, or "https://api.anthropic.com". Deliberately not a
/// configuration key: a configuration file checked into a repository must not
/// be able to send the user's token elsewhere.
std::string account_service_base_url();

/// The standard reason phrase of an HTTP status code.
std::string_view http_reason_phrase(int status);

/// One authenticated GET of `path` (such as "/api/oauth/usage"), limited to
/// 1.5 seconds in all. Gives the body text of a 200 response, or an error text
/// starting "network error: ", "API returned " or "failed to read response
/// body: ". The token goes only into the Authorization header. A 429 or 503
/// answer with a Retry-After header sets `advice`, when given, to its wait.
tl::expected<std::string, std::string> account_service_get(std::string_view path, const std::string& token,
                                                           RetryAdvice* advice = nullptr);

}  // namespace vexel
