/*
 * Implements the per-process network budget and the wording of fetch warnings. The first claim
 * fixes the budget's end, and every later claim returns only the time left before that end.
 */
#include "account/network_budget.hpp"

#include "log.hpp"

namespace vexel {
namespace {

// "0.4s", "0.04s", "1s": a duration in seconds, to the millisecond.
std::string seconds_text(std::chrono::milliseconds duration) {
  std::string text = std::to_string(duration.count() / 1000);
  // 1400 ms gives "1", then 1000 + 400 = 1400 keeps the padded digits "400", trimmed of trailing
  // zeros to "1.4s". 40 ms gives "040", trimmed to "0.04s". Whole seconds get no fraction.
  if (auto fraction = duration.count() % 1000) {
    std::string digits = std::to_string(1000 + fraction).substr(1);
    text += "." + digits.substr(0, digits.find_last_not_of('0') + 1);
  }
  return text + "s";
}

}  // namespace

std::chrono::milliseconds NetworkBudget::claim() {
  auto now = m_clock();
  // With the default 2000 ms total, a first claim returns 2000, one made 1200 ms later returns
  // 800, and any claim at or after the end returns zero.
  if (!m_end) m_end = now + m_total;
  if (now >= *m_end) return std::chrono::milliseconds::zero();
  // Rounded up, so that what remains is never cut to nothing before it is spent.
  return std::chrono::ceil<std::chrono::milliseconds>(*m_end - now);
}

NetworkBudget& process_network_budget() {
  static NetworkBudget budget;
  return budget;
}

void log_fetch_failure(std::string_view label, std::string_view target, std::string_view error) {
  log::warn(target, std::string(label) + ": API fetch failed: " + std::string(error));
}

void log_fetch_timeout(std::string_view label, std::string_view target, std::chrono::milliseconds budget,
                       FetchWait wait, std::chrono::milliseconds waited) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(budget).count();
  std::string message = std::string(label) + ": API fetch timed out after " + std::to_string(seconds) + "s";
  if (wait == FetchWait::remainder) {
    message += " (waited the last " + seconds_text(waited) + " of this render's network time)";
  } else if (wait == FetchWait::none_left) {
    message += " (not started: an earlier fetch used up this render's network time)";
  }
  log::warn(target, message);
}

}  // namespace vexel
