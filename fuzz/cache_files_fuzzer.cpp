// The files kept beside a transcript, as another process (or a damaged disk)
// may have left them. The first byte picks the file, the rest is its content:
// 0 the usage cache, 1 the profile cache, 2 the usage failure marker, 3 a
// starship passthrough cache.
#include "account/account_profile.hpp"
#include "account/failure_cooldown.hpp"
#include "account/usage_cache.hpp"
#include "passthrough/output_cache.hpp"
#include "session/transcript_cache.hpp"
#include "support.hpp"

namespace {

// The cache readers' file name suffixes; checked at start against the writers.
constexpr std::string_view k_usage = "-usage-limits";
constexpr std::string_view k_marker = "-usage-limits-fail";
constexpr std::string_view k_profile = "-account-profile";
constexpr std::uint64_t k_now = 1738332000;

std::filesystem::path cache_file(std::string_view suffix) {
  return *vexel::transcript_cache_file(vexel::fuzz::transcript(), suffix);
}

// The suffixes above name the files the writers write, or every input would miss.
void check_file_names() {
  vexel::write_usage_cache(vexel::fuzz::transcript(), {}, 60, std::nullopt, k_now);
  vexel::write_profile_cache(vexel::fuzz::transcript(), {}, 60, std::nullopt, k_now);
  vexel::FailureCooldown(vexel::fuzz::transcript(), k_marker).start(k_now);
  for (std::string_view suffix : {k_usage, k_marker, k_profile}) {
    if (!std::filesystem::exists(cache_file(suffix)))
      vexel::fuzz::broken("no cache file " + cache_file(suffix).string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  check_file_names();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view content = vexel::fuzz::text_of(data + 1, size - 1);
  const std::string& transcript = vexel::fuzz::transcript();
  switch (data[0] % 4) {
    case 0:
      vexel::fuzz::write_file(cache_file(k_usage), content);
      vexel::read_usage_cache(transcript, vexel::AllowStale::yes, std::nullopt, k_now);
      vexel::read_usage_cache(transcript, vexel::AllowStale::no, std::string("0123456789abcdef"), k_now);
      break;
    case 1:
      vexel::fuzz::write_file(cache_file(k_profile), content);
      vexel::read_profile_cache(transcript, vexel::AllowStale::yes, std::nullopt, k_now);
      vexel::read_profile_cache(transcript, vexel::AllowStale::no, std::string("0123456789abcdef"), k_now);
      break;
    case 2:
      vexel::fuzz::write_file(cache_file(k_marker), content);
      vexel::FailureCooldown(transcript, k_marker).active(k_now);
      break;
    default:
      vexel::fuzz::write_file(*vexel::passthrough_cache_path("directory", transcript), content);
      vexel::read_passthrough_cache("directory", transcript);
      break;
  }
  return 0;
}
