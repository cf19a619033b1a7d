/*
 * Renders the account usage-limit tokens for the status line: the five-hour and seven-day windows,
 * the per-model seven-day windows, and extra paid usage. Each public render_usage_limits_* entry
 * point goes through render_token, which loads UsageLimitsData and calls render_usage_token. That
 * function checks the configured templates' total size with spend_template_work, dispatches on the
 * token, then styles the result by the busier main window's percentage. Every window is filled by
 * render_window_text through replace_all. The optional UsageLimitsConfig table supplies formats,
 * the separator, thresholds and styles, and built-in defaults stand in where a setting is absent.
 */
#include "modules/usage_limits.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "log.hpp"
#include "platform/clock.hpp"
#include "render/ansi.hpp"
#include "render/format.hpp"

namespace vexel {
namespace {

// Window lengths in seconds (5 × 3600 and 7 × 86400); pace uses them to work out how much of a
// window has elapsed.
constexpr std::uint64_t k_five_hours = 18000;
constexpr std::uint64_t k_seven_days = 604800;
constexpr std::string_view k_default_five_hour_format = "5h: {pct}% resets in {reset}";
constexpr std::string_view k_default_seven_day_format = "7d: {pct}% resets in {reset}";
constexpr std::string_view k_default_extra_usage_format = "{active} extra: {pct}% (${used}/${limit})";
constexpr std::string_view k_default_separator = " | ";
constexpr std::array<std::string_view, 7> k_weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Every occurrence of `placeholder` replaced by `value`, left to right; the
// value itself is not searched again. Built afresh rather than replaced in
// place, which moves the rest of the text at every occurrence.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  // With no occurrence the text is left as it is and no new string is built.
  std::size_t at = text.find(placeholder);
  if (at == std::string::npos) return;
  std::string out;
  std::size_t done = 0;
  for (; at != std::string::npos; at = text.find(placeholder, done)) {
    out.append(text, done, at - done);
    out += value;
    done = at + placeholder.size();
  }
  out.append(text, done, std::string::npos);
  text = std::move(out);
}

// Rounded to a whole number, an exact half to the even neighbour (printf's rounding).
std::string whole_number(double value) {
  if (std::isnan(value)) return "NaN";
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// Amounts arrive in cents and print as dollars with two decimals, rounded by printf: 1234 becomes
// "12.34".
std::string dollars(double cents) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", cents / 100.0);
  return text;
}

// A float as a signed integer the way a saturating cast makes it: NaN is 0.
std::int64_t to_int64(double value) {
  if (std::isnan(value)) return 0;
  // The literal becomes 2^63 as a double, the first value an int64 cannot represent, so anything
  // at or above it saturates instead of being cast.
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Shows the two largest units, truncated. 90061 s gives "1d1h" (90061/86400 = 1; 90061/3600 = 25,
// and 25 % 24 = 1). 3700 s gives "1h1m", and anything under a minute gives "0m".
std::string time_left(std::uint64_t seconds) {
  if (seconds >= 86400) return std::to_string(seconds / 86400) + "d" + std::to_string(seconds / 3600 % 24) + "h";
  if (seconds >= 3600) return std::to_string(seconds / 3600) + "h" + std::to_string(seconds / 60 % 60) + "m";
  return std::to_string(seconds / 60) + "m";
}

// "3:05 PM", or "Mon 3:05 PM" when the reset falls on another local day than now.
std::string local_clock_time(std::uint64_t reset, std::uint64_t now, const platform::TimeZone& zone) {
  // Times past the int64 range are pinned to its maximum, so the conversion always receives a
  // non-negative signed value.
  auto clamp = [](std::uint64_t t) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(t, std::numeric_limits<std::int64_t>::max()));
  };
  std::optional<platform::LocalTime> at = platform::to_local_time(clamp(reset), zone);
  std::optional<platform::LocalTime> today = platform::to_local_time(clamp(now), zone);
  // A reset beyond any calendar the machine can express is as good as unknown.
  if (!at || !today) return "?";
  // Twelve-hour clock: hour 0 shows as 12 AM, 12 as 12 PM and 15 as 3, so 15:05 prints "3:05 PM".
  int hour = at->hour % 12 == 0 ? 12 : at->hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%d:%02d %s", hour, at->minute, at->hour < 12 ? "AM" : "PM");
  bool same_day = at->year == today->year && at->month == today->month && at->day == today->day;
  // A weekday outside 0 to 6 cannot index k_weekdays, so the time is then shown without a day
  // name.
  if (same_day || at->weekday < 0 || at->weekday > 6) return text;
  return std::string(k_weekdays[static_cast<std::size_t>(at->weekday)]) + " " + text;
}

std::string pace(std::uint64_t reset, std::uint64_t now, std::uint64_t window_seconds, double pct) {
  // The only caller reaches this with reset greater than now, so the subtraction does not wrap.
  std::uint64_t left = reset - now;
  // A reset further away than the window length counts as no time elapsed.
  std::uint64_t elapsed = left > window_seconds ? 0 : window_seconds - left;
  // This is the elapsed share of the window minus the used share. With 9000 of 18000 s left, 50%
  // has elapsed, so 40% used gives "+10%" and 70% used gives "-20%".
  double ahead = static_cast<double>(elapsed) / static_cast<double>(window_seconds) * 100.0 - pct;
  std::int64_t value = to_int64(std::round(ahead));
  // Built by appending: GCC 12 at -O3 misreads `"+" + std::string` as an overlapping copy.
  std::string text = value >= 0 ? "+" : "";
  text += std::to_string(value);
  text += '%';
  return text;
}

// Returns a pointer into the table's string, or null when there is no table or the setting is
// unset. The pointer stays valid only while the table does.
const std::string* text_setting(const std::optional<UsageLimitsConfig>& table,
                                std::optional<std::string> UsageLimitsConfig::*key) {
  return table && (*table).*key ? &*((*table).*key) : nullptr;
}

// The returned view points either into the table or at fallback, so fallback must outlive it;
// render_model_window keeps its fallback string alive across the call that reads the view.
std::string_view setting_or(const std::optional<UsageLimitsConfig>& table,
                            std::optional<std::string> UsageLimitsConfig::*key, std::string_view fallback) {
  const std::string* value = text_setting(table, key);
  return value ? std::string_view(*value) : fallback;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// A main window counts as present when either percentage is non-zero or either has any reset time.
// A plan reporting 0% with no reset times therefore looks the same as one with no main windows.
bool main_windows_present(const UsageLimitsData& data) {
  return data.five_hour_pct != 0.0 || data.seven_day_pct != 0.0 || data.five_hour_resets_at_epoch ||
         data.seven_day_resets_at_epoch || !data.five_hour_resets_at.empty() || !data.seven_day_resets_at.empty();
}

// Holds references into one UsageLimitsData, so a ModelWindow must not outlive the data it was
// built from. format names the per-model template setting, and label is the default prefix.
struct ModelWindow {
  const std::optional<double>& pct;
  const std::optional<std::string>& resets_at;
  std::optional<std::string> UsageLimitsConfig::*format;
  std::string_view label;
};

// Any token not named in the cases maps to the opus window. render_usage_token reaches this only
// for the four model tokens, because main, per_model and extra_usage have their own cases there.
ModelWindow model_window(UsageToken token, const UsageLimitsData& data) {
  switch (token) {
    case UsageToken::sonnet:
      return {data.seven_day_sonnet_pct, data.seven_day_sonnet_resets_at, &UsageLimitsConfig::sonnet_format, "sonnet"};
    case UsageToken::cowork:
      return {data.seven_day_cowork_pct, data.seven_day_cowork_resets_at, &UsageLimitsConfig::cowork_format, "cowork"};
    case UsageToken::oauth_apps:
      return {data.seven_day_oauth_apps_pct, data.seven_day_oauth_apps_resets_at, &UsageLimitsConfig::oauth_apps_format,
              "oauth"};
    default:
      return {data.seven_day_opus_pct, data.seven_day_opus_resets_at, &UsageLimitsConfig::opus_format, "opus"};
  }
}

std::optional<std::string> render_model_window(UsageToken token, const UsageLimitsData& data,
                                               const std::optional<UsageLimitsConfig>& table, std::uint64_t now,
                                               const platform::TimeZone& zone) {
  ModelWindow window = model_window(token, data);
  // Without a percentage the model has no window and the token renders nothing. A missing reset
  // time only makes {reset}, {reset_at} and {pace} read "?".
  if (!window.pct) return std::nullopt;
  std::optional<std::uint64_t> reset;
  if (window.resets_at) reset = parse_reset_timestamp(*window.resets_at);
  // When unconfigured, a model renders as its label and percentage, such as "sonnet 42%".
  std::string fallback = std::string(window.label) + " {pct}%";
  return render_window_text(*window.pct, reset, k_seven_days, setting_or(table, window.format, fallback), now, zone);
}

// The windows that rendered, joined; nothing when none did. A window that
// rendered to empty text (an empty format) still counts.
std::optional<std::string> render_per_model_text(const UsageLimitsData& data,
                                                 const std::optional<UsageLimitsConfig>& table, std::uint64_t now,
                                                 const platform::TimeZone& zone) {
  std::vector<std::string> parts;
  // The order is fixed at opus, sonnet, cowork, oauth whatever the token.
  for (UsageToken token : {UsageToken::opus, UsageToken::sonnet, UsageToken::cowork, UsageToken::oauth_apps}) {
    if (auto text = render_model_window(token, data, table, now, zone)) parts.push_back(std::move(*text));
  }
  if (parts.empty()) return std::nullopt;
  return join(parts, setting_or(table, &UsageLimitsConfig::separator, k_default_separator));
}

std::optional<std::string> render_extra_usage_text(const UsageLimitsData& data,
                                                   const std::optional<UsageLimitsConfig>& table) {
  // An unset enabled flag counts as disabled.
  if (!data.extra_usage_enabled.value_or(false)) return std::nullopt;

  std::string pct = data.extra_usage_utilization ? whole_number(*data.extra_usage_utilization) : "?";
  std::string used = data.extra_usage_used_credits ? dollars(*data.extra_usage_used_credits) : "?";
  std::string limit = data.extra_usage_monthly_limit ? dollars(*data.extra_usage_monthly_limit) : "?";
  // Stays "?" unless both used and limit are known. Overspending clamps to zero, so 1500 cents
  // used against a 1000-cent limit shows "0.00".
  std::string remaining = "?";
  if (data.extra_usage_used_credits && data.extra_usage_monthly_limit) {
    double left = *data.extra_usage_monthly_limit - *data.extra_usage_used_credits;
    remaining = dollars(left < 0 ? 0 : left);
  }

  // A main window used up means extra credit is being drawn. A plan that
  // reports extra usage only is "active" once its utilization passes the warning level.
  bool active = data.five_hour_pct >= 100 || data.seven_day_pct >= 100;
  if (!active && !main_windows_present(data)) {
    // Without a configured warn_threshold, any utilization above 0 counts as active.
    double threshold = table && table->warn_threshold ? *table->warn_threshold : 0.0;
    active = data.extra_usage_utilization && *data.extra_usage_utilization > threshold;
  }

  std::string text(setting_or(table, &UsageLimitsConfig::extra_usage_format, k_default_extra_usage_format));
  // This only logs; a `{remaining}` placeholder is left in the text as written.
  if (text.find("{remaining}") != std::string::npos) {
    log::warn("vexel::modules::usage_limits",
              "`extra_usage_format` contains `{remaining}` which is no longer substituted; use "
              "`{remaining_credits}` for the dollar amount remaining");
  }
  replace_all(text, "{active}", active ? "⚡" : "💤");
  replace_all(text, "{pct}", pct);
  replace_all(text, "{used}", used);
  replace_all(text, "{limit}", limit);
  replace_all(text, "{remaining_credits}", remaining);
  return text;
}

// Thresholds always follow the busier main window, whatever the token shows.
std::string style_usage_text(std::string_view text, const UsageLimitsData& data,
                             const std::optional<UsageLimitsConfig>& table) {
  // With no table there is no styling at all.
  if (!table) return std::string(text);
  // fmax ignores a NaN operand, so one NaN window still lets the other set the level. If both are
  // zero, negative or NaN, extra-usage utilization decides instead.
  double level = std::fmax(data.five_hour_pct, data.seven_day_pct);
  if (!(level > 0)) level = data.extra_usage_utilization.value_or(0.0);
  std::optional<std::string_view> style;
  // Critical is checked before warn: with warn at 80 and critical at 95, a level of 90 takes
  // warn_style and 97 takes critical_style. A style without its threshold is never chosen, and
  // below both levels the plain style applies when set.
  if (table->critical_style && table->critical_threshold && level >= *table->critical_threshold) {
    style = *table->critical_style;
  } else if (table->warn_style && table->warn_threshold && level >= *table->warn_threshold) {
    style = *table->warn_style;
  } else if (table->style) {
    style = *table->style;
  }
  return apply_style(text, style);
}

std::optional<std::string> render_main_text(const UsageLimitsData& data, const std::optional<UsageLimitsConfig>& table,
                                            std::uint64_t now, const platform::TimeZone& zone) {
  auto extra = render_extra_usage_text(data, table);
  // With no main window the token is just the extra-usage text, or nothing when extra usage is
  // off.
  if (!main_windows_present(data)) return extra;

  // The epoch reset is preferred, and the text form is parsed only when the epoch one is not set.
  auto five_hour_reset =
      data.five_hour_resets_at_epoch ? data.five_hour_resets_at_epoch : parse_reset_timestamp(data.five_hour_resets_at);
  auto seven_day_reset =
      data.seven_day_resets_at_epoch ? data.seven_day_resets_at_epoch : parse_reset_timestamp(data.seven_day_resets_at);
  // Both main windows always render, even when only one reported data. The parts run five-hour,
  // seven-day, per-model, then extra.
  std::vector<std::string> parts{
      render_window_text(data.five_hour_pct, five_hour_reset, k_five_hours,
                         setting_or(table, &UsageLimitsConfig::five_hour_format, k_default_five_hour_format), now,
                         zone),
      render_window_text(data.seven_day_pct, seven_day_reset, k_seven_days,
                         setting_or(table, &UsageLimitsConfig::seven_day_format, k_default_seven_day_format), now,
                         zone),
  };
  if (table && table->show_per_model.value_or(false)) {
    // Empty per-model text is dropped here so that it adds no stray separator.
    if (auto per_model = render_per_model_text(data, table, now, zone); per_model && !per_model->empty())
      parts.push_back(std::move(*per_model));
  }
  if (extra) parts.push_back(std::move(*extra));
  return join(parts, setting_or(table, &UsageLimitsConfig::separator, k_default_separator));
}

// The current clock and the machine time zone are read only here, because render_usage_token takes
// both as arguments. Missing usage data renders nothing.
std::optional<std::string> render_token(UsageToken token, const Context& context, const VexelConfig& config) {
  auto data = get_usage_limits(context, config);
  if (!data) return std::nullopt;
  return render_usage_token(token, *data, config, platform::now_epoch_seconds(), platform::k_machine_zone);
}

}  // namespace

std::string render_window_text(double pct, std::optional<std::uint64_t> reset, std::uint64_t window_seconds,
                               std::string_view format, std::uint64_t now, const platform::TimeZone& zone) {
  // Usage over 100% makes this negative, which shows as 0: a pct of 120 gives {remaining} 0. A NaN
  // pct also ends up as 0.
  double remaining = 100.0 - pct;
  std::string reset_text = "?", reset_at = "?", pace_text = "?";
  // A reset already passed shows "now" in both reset fields and leaves {pace} as "?". An unknown
  // reset leaves all three as "?".
  if (reset && *reset <= now) {
    reset_text = reset_at = "now";
  } else if (reset) {
    reset_text = time_left(*reset - now);
    // The local time zone is read from disk on first use: only for a format that shows it.
    if (format.find("{reset_at}") != std::string_view::npos) reset_at = local_clock_time(*reset, now, zone);
    pace_text = pace(*reset, now, window_seconds, pct);
  }
  std::string text(format);
  replace_all(text, "{pct}", whole_number(pct));
  replace_all(text, "{remaining}", whole_number(remaining > 0 ? remaining : 0.0));
  replace_all(text, "{reset}", reset_text);
  replace_all(text, "{reset_at}", reset_at);
  replace_all(text, "{pace}", pace_text);
  return text;
}

std::optional<std::string> render_usage_token(UsageToken token, const UsageLimitsData& data, const VexelConfig& config,
                                              std::uint64_t now, const platform::TimeZone& zone) {
  // When the table is empty, every helper below falls back to built-in formats and applies no
  // style.
  const auto& table = config.usage_limits;
  // Every template the token may fill is read a few times over.
  std::size_t templates = 0;
  for (auto key :
       {&UsageLimitsConfig::five_hour_format, &UsageLimitsConfig::seven_day_format,
        &UsageLimitsConfig::extra_usage_format, &UsageLimitsConfig::opus_format, &UsageLimitsConfig::sonnet_format,
        &UsageLimitsConfig::cowork_format, &UsageLimitsConfig::oauth_apps_format, &UsageLimitsConfig::separator}) {
    if (const std::string* text = text_setting(table, key)) templates += text->size();
  }
  // When spend_template_work refuses the combined template length, the token renders nothing
  // before any text is built.
  if (!spend_template_work(templates)) return std::nullopt;
  std::optional<std::string> text;
  switch (token) {
    case UsageToken::main:
      text = render_main_text(data, table, now, zone);
      break;
    case UsageToken::per_model:
      text = render_per_model_text(data, table, now, zone);
      break;
    case UsageToken::extra_usage:
      text = render_extra_usage_text(data, table);
      break;
    default:
      text = render_model_window(token, data, table, now, zone);
      break;
  }
  // When a token has nothing to show, the result stays nothing instead of becoming a styled empty
  // string.
  if (!text) return std::nullopt;
  return style_usage_text(*text, data, table);
}

std::optional<std::string> render_usage_limits(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::main, context, config);
}
std::optional<std::string> render_usage_limits_per_model(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::per_model, context, config);
}
std::optional<std::string> render_usage_limits_opus(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::opus, context, config);
}
std::optional<std::string> render_usage_limits_sonnet(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::sonnet, context, config);
}
std::optional<std::string> render_usage_limits_cowork(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::cowork, context, config);
}
std::optional<std::string> render_usage_limits_oauth_apps(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::oauth_apps, context, config);
}
std::optional<std::string> render_usage_limits_extra_usage(const Context& context, const VexelConfig& config) {
  return render_token(UsageToken::extra_usage, context, config);
}

}  // namespace vexel
