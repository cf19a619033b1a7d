/*
 * Turns the account service's usage reply into UsageLimitsData and reads the reset times it
 * carries. fetch_usage requests /api/oauth/usage, parse_usage_response checks the body as strict
 * JSON, and convert_response walks the expected members. A missing or null member leaves its field
 * unset, while a member of the wrong type fails the whole reply with a text naming that member.
 * fetch_usage_with_timeout runs the fetch through a deadline helper and returns an optional, and
 * parse_reset_timestamp turns a reset time string into whole seconds.
 */
#include "modules/usage_client.hpp"

#include <charconv>
#include <vector>

#include "modules/account_service.hpp"
#include "modules/fetch.hpp"
#include "strict_json.hpp"

namespace vexel {
namespace {

using nlohmann::json;

// Reading one member of a response object: absent when missing or null, an
// error text when present with the wrong type.
template <typename T>
using Field = tl::expected<std::optional<T>, std::string>;

// JSON null counts as absent, so every reader below treats a null member exactly like a missing
// one.
const json* member(const json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// With name five_hour and expected "struct UsagePeriod", this gives: invalid type for `five_hour`,
// expected struct UsagePeriod.
std::string wrong_type(const char* name, const char* expected) {
  return "invalid type for `" + std::string(name) + "`, expected " + expected;
}

// Any JSON number, integer or float, is read as a double; a string holding digits is still the
// wrong type.
Field<double> number_member(const json& object, const char* name) {
  const json* value = member(object, name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) return tl::unexpected(wrong_type(name, "a number"));
  return value->get<double>();
}

Field<std::string> string_member(const json& object, const char* name) {
  const json* value = member(object, name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return tl::unexpected(wrong_type(name, "a string"));
  return value->get<std::string>();
}

Field<bool> bool_member(const json& object, const char* name) {
  const json* value = member(object, name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) return tl::unexpected(wrong_type(name, "a boolean"));
  return value->get<bool>();
}

struct Period {
  double utilization = 0.0;
  std::optional<std::string> resets_at;
};

// utilization must be present and numeric, while resets_at may be missing or null. A wrong type
// inside the object is reported under the inner member's name only; a missing utilization is the
// one error that also names the outer object.
Field<Period> period_member(const json& response, const char* name) {
  const json* value = member(response, name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_object()) return tl::unexpected(wrong_type(name, "struct UsagePeriod"));
  auto utilization = number_member(*value, "utilization");
  if (!utilization) return tl::unexpected(utilization.error());
  if (!*utilization) return tl::unexpected("missing field `utilization` in `" + std::string(name) + "`");
  auto resets_at = string_member(*value, "resets_at");
  if (!resets_at) return tl::unexpected(resets_at.error());
  return Period{**utilization, std::move(*resets_at)};
}

// A missing extra_usage leaves all four fields untouched. Otherwise each field is read in turn,
// and the first one of the wrong type returns an error with data only partly filled.
tl::expected<void, std::string> read_extra_usage(const json& response, UsageLimitsData& data) {
  const json* extra = member(response, "extra_usage");
  if (extra == nullptr) return {};
  if (!extra->is_object()) return tl::unexpected(wrong_type("extra_usage", "struct ExtraUsageResponse"));
  auto enabled = bool_member(*extra, "is_enabled");
  if (!enabled) return tl::unexpected(enabled.error());
  data.extra_usage_enabled = *enabled;
  // References into data let one loop fill three fields; an absent member sets its field to empty
  // rather than keeping an earlier value.
  struct NumberField {
    const char* name;
    std::optional<double>& target;
  };
  for (const NumberField& field : {NumberField{"monthly_limit", data.extra_usage_monthly_limit},
                                   NumberField{"used_credits", data.extra_usage_used_credits},
                                   NumberField{"utilization", data.extra_usage_utilization}}) {
    auto value = number_member(*extra, field.name);
    if (!value) return tl::unexpected(value.error());
    field.target = *value;
  }
  return {};
}

// Members are read in a fixed order and the function returns at the first error, so a reply with
// two bad members reports only the first of them.
tl::expected<UsageLimitsData, std::string> convert_response(const json& response) {
  if (!response.is_object()) return tl::unexpected(std::string("invalid type: expected struct ApiResponse"));
  UsageLimitsData data;

  auto five_hour = period_member(response, "five_hour");
  if (!five_hour) return tl::unexpected(five_hour.error());
  if (*five_hour) {
    data.five_hour_pct = (*five_hour)->utilization;
    // These two windows keep the reset time as plain text, using an empty string when it is absent
    // or null; the per-model windows below keep it optional.
    data.five_hour_resets_at = (*five_hour)->resets_at.value_or("");
  }
  auto seven_day = period_member(response, "seven_day");
  if (!seven_day) return tl::unexpected(seven_day.error());
  if (*seven_day) {
    data.seven_day_pct = (*seven_day)->utilization;
    data.seven_day_resets_at = (*seven_day)->resets_at.value_or("");
  }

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
    auto period = period_member(response, window.name);
    if (!period) return tl::unexpected(period.error());
    if (*period) {
      window.pct = (*period)->utilization;
      window.resets_at = (*period)->resets_at;
    }
  }

  if (auto extra = read_extra_usage(response, data); !extra) return tl::unexpected(extra.error());
  return data;
}

// A decimal integer with an optional sign and nothing else.
std::optional<std::int64_t> parse_integer(std::string_view text) {
  // std::from_chars accepts a leading minus but not a plus, so one plus is stripped here. +7 and
  // -7 give 7 and -7, while ++7, +-7 and a lone + give nothing.
  bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+') || (plus && text.starts_with('-'))) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond the int64 range, or any trailing character as in 12a, also gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty pieces are kept: 1::2 splits into 1, an empty piece and 2, and an empty text gives one
// empty piece.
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

tl::expected<UsageLimitsData, std::string> fetch_usage(const std::string& token) {
  auto body = account_service_get("/api/oauth/usage", token);
  if (!body) return tl::unexpected(body.error());
  auto data = parse_usage_response(*body);
  // Only format errors get this prefix; errors from the request itself pass through unchanged.
  if (!data) return tl::unexpected("unexpected response format: " + data.error());
  return data;
}

// The lambda owns the token by value, so it holds no reference to the caller's string.
std::optional<UsageLimitsData> fetch_usage_with_timeout(std::string token) {
  return fetch_with_deadline<UsageLimitsData>("vexel.usage_limits", "vexel::modules::usage_limits",
                                              [token = std::move(token)] { return fetch_usage(token); });
}

std::optional<std::uint64_t> parse_reset_timestamp(std::string_view text) {
  // Only a Z or +00:00 suffix is stripped. Any other offset stays attached to the seconds piece,
  // and that piece then fails to parse.
  if (text.ends_with('Z')) {
    text.remove_suffix(1);
  } else if (text.ends_with("+00:00")) {
    text.remove_suffix(6);
  }
  std::size_t t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  auto date = split(text.substr(0, t), '-');
  auto time = split(text.substr(t + 1), ':');
  // Date or time pieces beyond the third are ignored.
  if (date.size() < 3 || time.size() < 3) return std::nullopt;
  // Fractional seconds are cut at the dot, so 05.750 is read as 5.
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
  // Counting years from March puts a leap day at the end of a year, so a month's first day of the
  // year follows from (153 * m + 2) / 5 with m = 0 for March. January gives m = 10 and a
  // day_of_year of 306 + day - 1.
  year -= month <= 2;
  __int128 era = (year >= 0 ? year : year - 399) / 400;
  __int128 year_of_era = year - era * 400;
  __int128 day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  __int128 day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  __int128 days = era * 146097 + day_of_era - 719468;
  __int128 seconds = days * 86400 + __int128(fields[3]) * 3600 + __int128(fields[4]) * 60 + fields[5];
  // Only a total below zero or above the uint64 range is refused; __int128 holds any such total
  // without overflowing.
  if (seconds < 0 || seconds > __int128(UINT64_MAX)) return std::nullopt;
  return static_cast<std::uint64_t>(seconds);
}

}  // namespace vexel
