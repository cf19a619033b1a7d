/*
 * Sets up the scratch folder, the environment and the silenced log shared by every fuzz target. It
 * also proves that starship and curl cannot be started. write_file, fields and broken are the
 * helpers targets use per input: writing inputs to disk, splitting them at 0x1F and aborting on a
 * broken property.
 */
#include "support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "log.hpp"
#include "platform/process.hpp"

namespace vexel::fuzz {
namespace {

// Empty until set_up succeeds; that emptiness is what makes a second set_up a no-op.
std::filesystem::path g_scratch;
std::string g_transcript;

void set_env(const char* name, const std::filesystem::path& value) {
  if (::setenv(name, value.c_str(), 1) != 0) broken(std::string("cannot set ") + name);
}

void remove_scratch() {
  // Errors are ignored: this runs at exit, when nothing could report them.
  std::error_code ignored;
  std::filesystem::remove_all(g_scratch, ignored);
}

}  // namespace

void set_up() {
  if (!g_scratch.empty()) return;
  // In memory where the system offers it: every input writes a file or two,
  // and a disk-backed folder makes that the slowest part of a run.
  std::error_code error;
  // /dev/shm only if it is a writable folder. Otherwise the system temporary folder is used, read
  // before TMPDIR is changed below.
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string pattern = (base / "vexel-fuzz-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` then names the created folder.
  if (::mkdtemp(pattern.data()) == nullptr) broken("cannot create the scratch folder");
  g_scratch = pattern;
  // Registered only once the folder exists. abort skips atexit handlers, so a broken run leaves
  // its folder behind.
  std::atexit(remove_scratch);
  for (const char* folder : {"bin", "home", "tmp", "project"}) std::filesystem::create_directories(g_scratch / folder);
  g_transcript = (g_scratch / "project" / "t.jsonl").string();

  // `bin` was just created empty, so no name on PATH resolves.
  set_env("PATH", g_scratch / "bin");
  set_env("HOME", g_scratch / "home");
  set_env("CLAUDE_HOME", g_scratch / "home");
  set_env("TMPDIR", g_scratch / "tmp");
  for (const char* name : {"USERPROFILE", "STARSHIP_CONFIG", "VEXEL_API_BASE_URL", "VEXEL_LOG", "COLUMNS"})
    ::unsetenv(name);
  log::configure(log::Filter::parse("off"), false);

  // The claim that nothing can be started, checked with the programs vexel starts.
  for (const char* program : {"starship", "curl"}) {
    // The check uses the same process runner vexel uses; a program that starts means PATH does not
    // confine it.
    if (platform::run_process({.program = program, .args = {"--version"}}))
      broken(std::string(program) + " could be started from the scratch PATH");
  }
}

const std::filesystem::path& scratch() { return g_scratch; }

const std::string& transcript() { return g_transcript; }

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  // Truncated, so a shorter input leaves nothing of a longer earlier one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) broken("cannot write " + path.string());
}

std::vector<std::optional<std::string_view>> fields(std::string_view input, std::size_t count) {
  std::vector<std::optional<std::string_view>> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The last wanted field takes the rest, 0x1F bytes included: with count 2, "a\x1Fb\x1Fc" gives
    // "a" and "b\x1Fc". Fields past the input's end stay absent.
    std::size_t cut = i + 1 < count ? input.find('\x1F') : std::string_view::npos;
    out[i] = input.substr(0, cut);
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + 1);
  }
  return out;
}

void broken(std::string_view what) {
  std::fprintf(stderr, "vexel fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  // The abort is what the fuzzer records as a crash, keeping the input that caused it.
  std::abort();
}

}  // namespace vexel::fuzz
