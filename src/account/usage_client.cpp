/*
 * Turns the account service's usage answer into `UsageLimitsData` and reads the service's reset
 * timestamps as epoch seconds. `parse_usage_response` parses the body strictly, then
 * `convert_response` reads each period through `period_member` and the extra-usage block through
 * `read_extra_usage`. `fetch_usage` puts one GET in front of that and labels format errors. The
 * `fetch_usage_with_timeout` overloads fill in the process's network budget and no retry advice,
 * then run `fetch_usage` through `fetch_within_budget`. `parse_reset_timestamp` cuts the text with
 * `split`, reads each field with `parse_integer`, and counts days from the civil date.
 */
#include "account/usage_client.hpp"

#include <charconv>
#include <vector>

#include "account/account_service.hpp"
#include "account/network_budget.hpp"
#include "text/strict_json.hpp"

namespace vexel {
namespace {

using nlohmann::json;

// One usage window as read from the body; `resets_at` stays empty when the period has none.
struct Period {
  double utilization = 0.0;
  std::optional<std::string> resets_at;
};

// A usage period: absent when missing or null; an object without
// `utilization` makes the whole body unreadable.
tl::expected<std::optional<Period>, std::string> period_member(const JsonObjectReader& response, const char* name) {
  const json* value = response.get(name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_object())
    return tl::unexpected("invalid type for `" + std::string(name) + "`, expected struct UsagePeriod");
  JsonObjectReader period(*value);
  std::optional<double> utilization;
  std::optional<std::string> resets_at;
  // A wrong type is recorded in the reader rather than returned, so both members are read first
  // and then checked once through `ok()`.
  period.number("utilization", utilization);
  period.text("resets_at", resets_at);
  if (!period.ok()) return tl::unexpected(period.error());
  // Only `utilization` is required; a period without `resets_at` is still valid.
  if (!utilization) return tl::unexpected("missing field `utilization` in `" + std::string(name) + "`");
  return Period{*utilization, std::move(resets_at)};
}

tl::expected<void, std::string> read_extra_usage(const JsonObjectReader& response, UsageLimitsData& data) {
  const json* extra = response.get("extra_usage");
  // A body without `extra_usage` leaves all four extra fields unset, which is not an error.
  if (extra == nullptr) return {};
  if (!extra->is_object())
    return tl::unexpected(std::string("invalid type for `extra_usage`, expected struct ExtraUsageResponse"));
  JsonObjectReader fields(*extra);
  // Values go straight into `data`, so after a type error some may already be set; the caller then
  // discards `data` with the error.
  fields.boolean("is_enabled", data.extra_usage_enabled);
  fields.number("monthly_limit", data.extra_usage_monthly_limit);
  fields.number("used_credits", data.extra_usage_used_credits);
  fields.number("utilization", data.extra_usage_utilization);
  if (!fields.ok()) return tl::unexpected(fields.error());
  return {};
}

tl::expected<UsageLimitsData, std::string> convert_response(const json& response) {
  if (!response.is_object()) return tl::unexpected(std::string("invalid type: expected struct ApiResponse"));
  JsonObjectReader reader(response);
  UsageLimitsData data;

  // A missing `five_hour` or `seven_day` keeps 0.0 and an empty reset text; a missing `resets_at`
  // also becomes "", matching the field's "empty when unknown".
  auto five_hour = period_member(reader, "five_hour");
  if (!five_hour) return tl::unexpected(five_hour.error());
  if (*five_hour) {
    data.five_hour_pct = (*five_hour)->utilization;
    data.five_hour_resets_at = (*five_hour)->resets_at.value_or("");
  }
  auto seven_day = period_member(reader, "seven_day");
  if (!seven_day) return tl::unexpected(seven_day.error());
  if (*seven_day) {
    data.seven_day_pct = (*seven_day)->utilization;
    data.seven_day_resets_at = (*seven_day)->resets_at.value_or("");
  }

  // References into `data` let one loop fill each model's fields in place; unlike the two main
  // windows, these stay optional, and a missing reset stays nullopt.
  struct ModelWindow {
    const char* name;
    std::optional<double>& pct;
    std::optional<std::string>& resets_at;
  };
  for (const ModelWindow& window :
       {ModelWindow{"seven_day_opus", data.seven_day_opus_pct, data.seven_day_opus_resets_at},
        ModelWindow{"seven_day_sonnet", data.seven_day_sonnet_pct, data.seven_day_sonnet_resets_at},
        ModelWindow{"seven_day_cowork", data.seven_day_cowork_pct, data.seven_day_cowork_resets_at},
        ModelWindow{"seven_day_oauth_apps", data.seven_day_oauth_apps_pct, data.seven_day_oauth_apps_resets_at}}) {
    // The first bad member ends the conversion, so the order of these reads decides which error is
    // reported.
    auto period = period_member(reader, window.name);
    if (!period) return tl::unexpected(period.error());
    if (*period) {
      window.pct = (*period)->utilization;
      window.resets_at = (*period)->resets_at;
    }
  }

  if (auto extra = read_extra_usage(reader, data); !extra) return tl::unexpected(extra.error());
  return data;
}

// A decimal integer with an optional sign and nothing else.
std::optional<std::int64_t> parse_integer(std::string_view text) {
  // `from_chars` takes a leading '-' but not '+', so one '+' is stripped by hand. "+07" gives 7
  // and "-3" gives -3, while "++5", "+-5", "" and "12a" give nothing; a value out of int64 range
  // also fails through `error`.
  bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+') || (plus && text.starts_with('-'))) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty pieces are kept and there is always at least one: "a--b" gives "a", "", "b", and "" gives
// one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace

tl::expected<UsageLimitsData, std::string> parse_usage_response(std::string_view body) {
  auto response = parse_strict_json(body);
  if (!response) return tl::unexpected(response.error());
  return convert_response(*response);
}

tl::expected<UsageLimitsData, std::string> fetch_usage(const std::string& token, RetryAdvice* advice) {
  auto body = account_service_get(k_usage_path, token, advice);
  if (!body) return tl::unexpected(body.error());
  auto data = parse_usage_response(*body);
  // Only format errors get this prefix; errors from `account_service_get` pass through unchanged.
  if (!data) return tl::unexpected("unexpected response format: " + data.error());
  return data;
}

std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token) {
  return fetch_usage_with_timeout(std::move(token), process_network_budget());
}

std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token, NetworkBudget& budget) {
  return fetch_usage_with_timeout(std::move(token), budget, nullptr);
}

std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token, NetworkBudget& budget,
                                                        std::shared_ptr<RetryAdvice> advice) {
  // The lambda owns the token, and the shared pointer keeps the `RetryAdvice` alive even if the
  // caller stops waiting first.
  return fetch_within_budget<UsageLimitsData>(
      "vexel.usage_limits", "vexel::modules::usage_limits",
      [token = std::move(token), advice = std::move(advice)] { return fetch_usage(token, advice.get()); }, budget);
}

std::optional<std::uint64_t> parse_reset_timestamp(std::string_view text) {
  // Only a final "Z" or "+00:00" is removed; other text stays for the field checks below.
  if (text.ends_with('Z')) {
    text.remove_suffix(1);
  } else if (text.ends_with("+00:00")) {
    text.remove_suffix(6);
  }
  std::size_t t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  auto date = split(text.substr(0, t), '-');
  auto time = split(text.substr(t + 1), ':');
  // Fewer than three date or time pieces means the text does not read.
  if (date.size() < 3 || time.size() < 3) return std::nullopt;
  // Fractional seconds are cut off, not rounded: "00.999" counts as 0.
  std::string_view seconds_piece = time[2].substr(0, time[2].find('.'));

  std::int64_t fields[6];
  std::string_view pieces[6] = {date[0], date[1], date[2], time[0], time[1], seconds_piece};
  for (int i = 0; i < 6; ++i) {
    auto value = parse_integer(pieces[i]);
    if (!value) return std::nullopt;
    fields[i] = *value;
  }

  // Days from civil in the proleptic Gregorian calendar, wide enough that no
  // field value can overflow it.
  __int128 year = fields[0], month = fields[1], day = fields[2];
  // Counting years from March puts the leap day at the end of the year. Worked example for
  // 2025-01-31T14:00:00: the year becomes 2024, era 5, year_of_era 24, and day_of_year
  // (153*10+2)/5+30 = 336.
  year -= month <= 2;
  // Floors toward negative infinity, so years before 0 fall in the right era.
  __int128 era = (year >= 0 ? year : year - 399) / 400;
  __int128 year_of_era = year - era * 400;
  __int128 day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  __int128 day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // Continuing the example: day_of_era 8760+6-0+336 = 9102, and days 730485+9102-719468 = 20119,
  // with 1970-01-01 as day zero.
  __int128 days = era * 146097 + day_of_era - 719468;
  // Example: 20119*86400 + 14*3600 = 1738332000.
  __int128 seconds = days * 86400 + __int128(fields[3]) * 3600 + __int128(fields[4]) * 60 + fields[5];
  // A moment before 1970, or one beyond the range of uint64, gives nothing.
  if (seconds < 0 || seconds > __int128(UINT64_MAX)) return std::nullopt;
  return static_cast<std::uint64_t>(seconds);
}

}  // namespace vexel
