/*
 * Reads the session document from standard input and turns it into a Context. read_session gets
 * the bytes from read_stdin_bounded, rejects invalid UTF-8 and blank input, hands the text to
 * parse_session, then runs strip_control_characters over the parsed text members. While reading,
 * each chunk is fed to JsonCompleteness, so once a complete top-level value has arrived the waits
 * shrink to a short grace period.
 */
#include "session/session_reader.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/stdin.hpp"
#include "session/session_json.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

void strip(std::optional<std::string>& text) {
  if (text) *text = strip_control_characters(*text);
}

template <class Record, class Member>
void strip(std::optional<Record>& record, Member member) {
  if (record) strip((*record).*member);
}

// Reads standard input until end of file, or until a complete document has sat
// on a stream that stays open for the grace period, or until the overall limit.
// Past k_max_session_bytes it stops reading: an endless or huge input (a
// device, a runaway producer) costs a few milliseconds and megabytes.
tl::expected<std::string, std::string> read_stdin_bounded() {
  using namespace std::chrono;
  constexpr milliseconds k_grace{50};
  constexpr milliseconds k_limit{3000};
  const auto deadline = steady_clock::now() + k_limit;
  std::string bytes;
  JsonCompleteness completeness;
  for (;;) {
    auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left <= milliseconds::zero()) break;
    // Once a complete value has been seen, each wait is cut to the grace period, so a stream left
    // open after its document costs about 50 ms instead of the full limit.
    platform::StdinChunk chunk = platform::read_stdin_chunk(completeness.complete() ? std::min(k_grace, left) : left);
    if (chunk.status == platform::StdinStatus::failed) return tl::unexpected(chunk.error);
    if (chunk.status != platform::StdinStatus::data) break;
    // Checked before appending, so no more than 4 MiB (4 << 20 = 4194304 bytes) is ever held.
    if (bytes.size() + chunk.bytes.size() > k_max_session_bytes)
      return tl::unexpected("stdin holds more than " + std::to_string(k_max_session_bytes) + " bytes (" +
                            std::to_string(k_max_session_bytes >> 20) + " MiB), the limit for a session document");
    completeness.feed(chunk.bytes);
    bytes += chunk.bytes;
  }
  // At the deadline the bytes read so far are returned, complete or not, and parse_session reports
  // a truncated document.
  return bytes;
}

}  // namespace

tl::expected<Context, std::string> read_session() {
  auto bytes = read_stdin_bounded();
  if (!bytes) return tl::unexpected(bytes.error());
  if (!is_valid_utf8(*bytes)) return tl::unexpected(std::string("stream did not contain valid UTF-8"));
  // Blank input gets its own message instead of a parse error.
  if (is_blank(*bytes)) return tl::unexpected(std::string("empty stdin: no Claude Code session JSON received"));
  auto context = parse_session(*bytes);
  if (!context) return context;
  Context& c = *context;
  // Only text members are stripped, after the parse, so positions in parse errors refer to the
  // bytes as received.
  strip(c.cwd);
  strip(c.session_id);
  strip(c.transcript_path);
  strip(c.version);
  strip(c.model, &Model::id);
  strip(c.model, &Model::display_name);
  strip(c.workspace, &Workspace::current_dir);
  strip(c.workspace, &Workspace::project_dir);
  strip(c.output_style, &OutputStyle::name);
  strip(c.vim, &Vim::mode);
  strip(c.agent, &Agent::name);
  strip(c.effort, &Effort::level);
  strip(c.session_name);
  if (c.workspace) {
    strip(c.workspace->git_worktree);
    if (c.workspace->added_dirs)
      for (std::string& dir : *c.workspace->added_dirs) dir = strip_control_characters(dir);
    strip(c.workspace->repo, &Repository::host);
    strip(c.workspace->repo, &Repository::owner);
    strip(c.workspace->repo, &Repository::name);
  }
  strip(c.pr, &PullRequest::url);
  strip(c.pr, &PullRequest::review_state);
  // Each text member of the worktree record in turn; an absent worktree is left alone.
  for (auto member :
       {&Worktree::name, &Worktree::path, &Worktree::branch, &Worktree::original_cwd, &Worktree::original_branch})
    strip(c.worktree, member);
  strip(c.prompt_cache, &PromptCache::ttl);
  return context;
}

std::string strip_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    char32_t cp = next_code_point(text, pos);
    // Kept code points are copied as their original bytes. Tab and newline are below 0x20 and are
    // removed too, so "a\tb" becomes "ab".
    if (cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F)) out.append(text.substr(start, pos - start));
  }
  return out;
}

void JsonCompleteness::feed(std::string_view bytes) {
  // State persists between calls, so a chunk may end inside a string or an escape. Brackets within
  // strings are ignored, and } and ] are not told apart; a bare top-level number or literal never
  // counts as complete. E.g. {"a":"}" leaves depth 1, and the next } completes it.
  for (char c : bytes) {
    if (m_complete) return;
    if (m_in_string) {
      if (m_escape) {
        m_escape = false;
      } else if (c == '\\') {
        m_escape = true;
      } else if (c == '"') {
        m_in_string = false;
        if (m_depth == 0) m_complete = true;
      }
    } else if (c == '"') {
      m_in_string = true;
    } else if (c == '{' || c == '[') {
      ++m_depth;
    } else if ((c == '}' || c == ']') && m_depth > 0) {
      if (--m_depth == 0) m_complete = true;
    }
  }
}

}  // namespace vexel
