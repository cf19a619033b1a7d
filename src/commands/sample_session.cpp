/*
 * Supplies the session a report runs on when nothing usable is piped in. report_session first
 * tries the document on standard input; failing that it stops cache writes and calls
 * sample_session, which prefers a readable, parseable copy at
 * $HOME/.config/vexel/sample-context.json. When nothing exists at that path it writes the embedded
 * document there, and otherwise it parses the embedded document itself. Because the embedded text
 * is both what a new copy contains and the last fallback, a freshly created copy and the fallback
 * start out identical.
 */
#include "commands/sample_session.hpp"

#include <cstdlib>

#include "config/home_dir.hpp"
#include "log.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "platform/terminal.hpp"
#include "session/context.hpp"
#include "session/session_json.hpp"
#include "session/session_reader.hpp"
#include "session/transcript_cache.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

// CR LF line ends on every platform: the copy written for users is the same file everywhere.
constexpr std::string_view k_document =
    "{\r\n"
    "  \"cwd\": \"/home/user/projects/myproject\",\r\n"
    "  \"session_id\": \"a1b2c3d4-e5f6-7890-abcd-ef1234567890\",\r\n"
    "  \"transcript_path\": \"/home/user/.claude/projects/myproject/transcript.jsonl\",\r\n"
    "  \"version\": \"2.0.31\",\r\n"
    "  \"exceeds_200k_tokens\": false,\r\n"
    "  \"model\": {\r\n"
    "    \"id\": \"claude-sonnet-4-6\",\r\n"
    "    \"display_name\": \"Sonnet\"\r\n"
    "  },\r\n"
    "  \"workspace\": {\r\n"
    "    \"current_dir\": \"/home/user/projects/myproject\",\r\n"
    "    \"project_dir\": \"/home/user/projects/myproject\",\r\n"
    "    \"repo\": {\r\n"
    "      \"host\": \"github.com\",\r\n"
    "      \"owner\": \"user\",\r\n"
    "      \"name\": \"myproject\"\r\n"
    "    }\r\n"
    "  },\r\n"
    "  \"output_style\": {\r\n"
    "    \"name\": \"default\"\r\n"
    "  },\r\n"
    "  \"cost\": {\r\n"
    "    \"total_cost_usd\": 0.0042,\r\n"
    "    \"total_duration_ms\": 18500,\r\n"
    "    \"total_api_duration_ms\": 3200,\r\n"
    "    \"total_lines_added\": 47,\r\n"
    "    \"total_lines_removed\": 12\r\n"
    "  },\r\n"
    "  \"context_window\": {\r\n"
    "    \"total_input_tokens\": 10482,\r\n"
    "    \"total_output_tokens\": 1876,\r\n"
    "    \"context_window_size\": 200000,\r\n"
    "    \"used_percentage\": 6.0,\r\n"
    "    \"remaining_percentage\": 94.0,\r\n"
    "    \"current_usage\": {\r\n"
    "      \"input_tokens\": 3200,\r\n"
    "      \"output_tokens\": 480,\r\n"
    "      \"cache_creation_input_tokens\": 6800,\r\n"
    "      \"cache_read_input_tokens\": 482\r\n"
    "    }\r\n"
    "  },\r\n"
    "  \"vim\": {\r\n"
    "    \"mode\": \"NORMAL\"\r\n"
    "  },\r\n"
    "  \"agent\": {\r\n"
    "    \"name\": \"code\"\r\n"
    "  },\r\n"
    "  \"effort\": {\r\n"
    "    \"level\": \"high\"\r\n"
    "  },\r\n"
    "  \"session_name\": \"sample session\",\r\n"
    "  \"pr\": {\r\n"
    "    \"number\": 123,\r\n"
    "    \"url\": \"https://github.com/user/myproject/pull/123\",\r\n"
    "    \"review_state\": \"approved\"\r\n"
    "  },\r\n"
    "  \"worktree\": {\r\n"
    "    \"name\": \"feature\",\r\n"
    "    \"path\": \"/home/user/projects/myproject-feature\",\r\n"
    "    \"branch\": \"feature\",\r\n"
    "    \"original_cwd\": \"/home/user/projects/myproject\",\r\n"
    "    \"original_branch\": \"main\"\r\n"
    "  },\r\n"
    "  \"thinking\": {\r\n"
    "    \"enabled\": true\r\n"
    "  },\r\n"
    "  \"fast_mode\": false,\r\n"
    "  \"prompt_cache\": {\r\n"
    "    \"warm\": true,\r\n"
    "    \"ttl\": \"5m\"\r\n"
    "  }\r\n"
    "}\r\n";

// The embedded text is a fixed constant, so a parse failure can only mean the constant itself is
// broken; aborting lets every caller count on getting a Context back.
Context parse_built_in() {
  auto context = parse_session(k_document);
  if (!context) {
    log::error("vexel::explain", "embedded sample_context.json must be valid — this is a compile-time guarantee");
    std::abort();
  }
  return std::move(*context);
}

// The user's copy, when it can be read and parsed; its absence or damage is
// not worth a word, the built-in document stands in.
std::optional<Context> read_user_copy(const std::filesystem::path& path) {
  // The read is bounded by k_max_session_bytes, and text that is not valid UTF-8 is refused before
  // parsing; either failure is handled exactly like a missing file.
  auto text = platform::read_file(path, k_max_session_bytes);
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  auto context = parse_session(*text);
  if (!context) return std::nullopt;
  return std::move(*context);
}

// Fails when the folders cannot be made or something already sits at the name; the caller then
// adds no note and uses the built-in document.
bool create_user_copy(const std::filesystem::path& path) {
  // Created exclusively: nothing at the name, a link least of all, is written through.
  return platform::create_folders(path.parent_path()) && platform::create_new_file(path, k_document);
}

}  // namespace

// A view of the static constant, valid for the whole run.
std::string_view sample_session_document() { return k_document; }

std::optional<std::filesystem::path> sample_session_path() {
  // Without a usable HOME there is no path, and sample_session skips the file entirely.
  std::optional<std::filesystem::path> home = home_variable("HOME");
  if (!home) return std::nullopt;
  return *home / ".config/vexel/sample-context.json";
}

SampleSession sample_session() {
  SampleSession sample;
  if (std::optional<std::filesystem::path> path = sample_session_path()) {
    // Anything at the path counts as existing, even an unreadable file, so it is never replaced by
    // a new copy.
    if (platform::file_info(*path)) {
      // An existing copy is never rewritten: a broken edit waits for its owner to repair it.
      if (std::optional<Context> context = read_user_copy(*path)) {
        // Only a copy that parses returns early, and it carries no note.
        sample.context = std::move(*context);
        return sample;
      }
    } else if (create_user_copy(*path)) {
      // The note is set only after the file was written; the context still comes from the built-in
      // document below, which matches the bytes just written.
      sample.note = "Created sample context at " + platform::path_to_utf8(*path) +
                    ". Edit it to test different threshold scenarios.";
    }
  }
  // Reached with no HOME, with an unreadable or unparseable copy, or after creating a copy
  // (successfully or not).
  sample.context = parse_built_in();
  return sample;
}

ReportSession report_session(std::string_view command) {
  // A terminal on standard input is never read, since reading it would wait on the user.
  if (!platform::stdin_is_terminal()) {
    auto piped = read_session();
    // A piped session ends the report with no notes.
    if (piped) return {std::move(*piped), {}};
    // The warning's target names the command, such as "vexel::timings" for
    // report_session("timings").
    log::warn("vexel::" + std::string(command), "vexel " + std::string(command) + ": failed to parse stdin JSON: " +
                                                    piped.error() + " — falling back to sample context");
  }
  // The sample names a made-up transcript: nothing may be created beside it.
  suspend_cache_writes();
  SampleSession sample = sample_session();
  ReportSession session{std::move(sample.context), {}};
  // At most one note, and only on the run that created the user's copy.
  if (sample.note) session.notes.push_back(std::move(*sample.note));
  return session;
}

}  // namespace vexel
