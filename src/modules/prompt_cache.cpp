/*
 * Renders the prompt cache as warm or cold, with a countdown until it expires. seconds_left turns
 * the expiry, read as whole seconds since the system-clock epoch, into seconds remaining from a
 * given now. render_prompt_cache_at fills the "{state} {remaining}" template and chooses the style
 * and symbol, and render_prompt_cache supplies the current system time.
 */
#include "modules/prompt_cache.hpp"

#include <algorithm>

#include "modules/module_rendering.hpp"

namespace vexel {
namespace {

// Whole seconds from `now` until `expires_at`, rounded down; zero or less once passed.
std::int64_t seconds_left(std::uint64_t expires_at, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // Far beyond any real expiry; keeps the arithmetic inside 64 bits.
  constexpr std::uint64_t k_far = std::uint64_t{1} << 40;
  // The cap is applied before the signed cast, so a huge unsigned value cannot turn negative.
  const auto expiry = sys_seconds(seconds(static_cast<std::int64_t>(std::min(expires_at, k_far))));
  const auto left = duration_cast<milliseconds>(expiry - time_point_cast<milliseconds>(now));
  // The floor rounds toward earlier times: 1.5 s left gives 1, and 0.2 s past expiry gives -1.
  return floor<seconds>(left).count();
}

// At or below a threshold its style applies, the critical one first.
std::optional<std::string_view> warm_style(const PromptCacheConfig& table, std::optional<std::int64_t> left) {
  if (left) {
    const double seconds = static_cast<double>(*left);
    // The critical threshold is tested first, so it wins when both thresholds cover the value. For
    // example, 20 s left with critical 30 and warn 60 gives the critical style.
    if (table.critical_style && table.critical_threshold && seconds <= *table.critical_threshold)
      return *table.critical_style;
    if (table.warn_style && table.warn_threshold && seconds <= *table.warn_threshold) return *table.warn_style;
  }
  if (table.style) return *table.style;
  return std::nullopt;
}

}  // namespace

std::string countdown_text(std::uint64_t seconds) {
  auto two_digits = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (seconds < 60) return std::to_string(seconds) + "s";
  // Seconds are padded to two digits: 125 gives "2m05s". From one hour up the seconds are dropped:
  // 3725 gives "1h02m".
  if (seconds < 3600) return std::to_string(seconds / 60) + "m" + two_digits(seconds % 60) + "s";
  return std::to_string(seconds / 3600) + "h" + two_digits(seconds % 3600 / 60) + "m";
}

std::optional<std::string> render_prompt_cache_at(const Context& context, const VexelConfig& config,
                                                  std::chrono::system_clock::time_point now) {
  const auto& table = config.prompt_cache;
  if (table && table->is_disabled()) return std::nullopt;
  const auto& cache = context.prompt_cache;
  // A cache with neither a warm flag nor an expiry counts as absent.
  if (!cache || (!cache->warm && !cache->expires_at)) {
    log::debug("vexel::modules::prompt_cache", "vexel.prompt_cache: prompt_cache absent from context");
    return std::nullopt;
  }
  std::optional<std::int64_t> left;
  if (cache->expires_at) left = seconds_left(*cache->expires_at, now);
  const bool expired = left && *left <= 0;
  // An unknown warm flag defaults to warm. A passed expiry forces cold, even when the flag says
  // warm.
  const bool warm = cache->warm.value_or(true) && !expired;

  // A cold cache, or one with no expiry, leaves `remaining` empty. render_template's trimming then
  // drops the trailing space, so the output is "warm" rather than "warm ".
  const std::string remaining = warm && left ? countdown_text(static_cast<std::uint64_t>(*left)) : "";
  const Placeholder placeholders[] = {
      {"state", warm ? "warm" : "cold"}, {"remaining", remaining}, {"ttl", text_or_empty(cache->ttl)}};
  TemplateText text = template_text(table, "{state} {remaining}");
  if (table && warm) text.style = warm_style(*table, left);
  if (table && !warm && table->cold_symbol) text.symbol = *table->cold_symbol;
  // Cold text takes cold_symbol and cold_style when they are set. Warm text gets its style from
  // the thresholds instead.
  if (table && !warm && table->cold_style) text.style = *table->cold_style;
  return render_template(text, placeholders);
}

std::optional<std::string> render_prompt_cache(const Context& context, const VexelConfig& config) {
  return render_prompt_cache_at(context, config, std::chrono::system_clock::now());
}

}  // namespace vexel
