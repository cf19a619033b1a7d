/*
 * Turns a Retry-After header value into a bounded wait. Plain digits are delta seconds; otherwise
 * a fixed-layout HTTP date is rewritten as an ISO timestamp and handed to parse_reset_timestamp.
 * Either result is capped at k_max_retry_after.
 */
#include "account/retry_after.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "account/usage_client.hpp"

namespace vexel {
namespace {

std::optional<std::uint64_t> parse_digits(std::string_view text) {
  // Only all-digit text is accepted, since from_chars on an unsigned type takes no sign. At most
  // 19 digits keeps the value below 10^19, inside 64 bits.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the only date form a sender may use, as epoch seconds.
std::optional<std::uint64_t> parse_http_date(std::string_view text) {
  constexpr std::array<std::string_view, 12> k_months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The layout is checked by position only. The weekday letters are never examined, and the day is
  // not checked against its month here.
  if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text[25] != ' ' || !text.ends_with("GMT"))
    return std::nullopt;
  auto month = std::find(k_months.begin(), k_months.end(), text.substr(8, 3));
  if (month == k_months.end()) return std::nullopt;
  auto day = parse_digits(text.substr(5, 2));
  auto hour = parse_digits(text.substr(17, 2)), minute = parse_digits(text.substr(20, 2)),
       second = parse_digits(text.substr(23, 2));
  if (!day || !parse_digits(text.substr(12, 4)) || !hour || !minute || !second || *day < 1 || *day > 31 || *hour > 23 ||
      *minute > 59 || *second > 60)
    return std::nullopt;
  // 101 plus the month's index, without its first character, pads the month to two digits:
  // November, index 10, gives "111" and so "11".
  std::string month_digits = std::to_string(101 + (month - k_months.begin())).substr(1);
  std::string iso = std::string(text.substr(12, 4)) + "-" + month_digits + "-" + std::string(text.substr(5, 2)) + "T" +
                    std::string(text.substr(17, 8)) + "Z";
  return parse_reset_timestamp(iso);
}

}  // namespace

std::optional<std::chrono::seconds> parse_retry_after(std::string_view value, std::uint64_t now) {
  std::optional<std::uint64_t> wait;
  if (auto delta = parse_digits(value)) {
    wait = *delta;
  } else if (auto until = parse_http_date(value)) {
    wait = *until > now ? *until - now : 0;
  } else {
    return std::nullopt;
  }
  // A delta of "3600" gives 900 seconds, the cap, and a date already past gives zero.
  return std::chrono::seconds(std::min<std::uint64_t>(*wait, k_max_retry_after.count()));
}

}  // namespace vexel
