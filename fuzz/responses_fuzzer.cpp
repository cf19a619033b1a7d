// Response bodies of the account service. The first byte picks the endpoint
// (even: usage, odd: profile), the rest is the body.
#include "account/account_profile.hpp"
#include "account/usage_client.hpp"
#include "support.hpp"
#include "text/unicode.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view body = vexel::fuzz::text_of(data + 1, size - 1);
  std::string error;
  if (data[0] % 2 == 0) {
    if (auto usage = vexel::parse_usage_response(body); !usage) error = usage.error();
  } else {
    if (auto profile = vexel::parse_profile_response(body); !profile) error = profile.error();
  }
  // The reason is logged: it must be as valid as the body was.
  if (vexel::is_valid_utf8(body) && !vexel::is_valid_utf8(error))
    vexel::fuzz::broken("a response error is not valid UTF-8: " + error);
  return 0;
}
