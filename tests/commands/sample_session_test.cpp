/*
 * Checks the built-in sample session document and the editable copy of it kept under HOME. The
 * document is compared byte for byte with text built from the k_rows table, pinned by its size,
 * hash and line count, and parsed into a context. The fixture points HOME at a temporary folder.
 * There sample_session() writes the copy and returns a note on its first run, then reads the
 * user's copy on later runs. If the copy is damaged, cannot be created, or HOME is unset, empty or
 * not valid UTF-8, it falls back to the built-in document with no note and no log event.
 */
#include "commands/sample_session.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "log.hpp"
#include "session/session_json.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;

// The sample's members as published, one row per line between the outer
// braces: an object member opens with "{", a row without a key closes it.
struct Row {
  // Nesting level, two spaces of indent per level. The key is null on a row that closes an object,
  // and the value is raw JSON text: a scalar, "{" or "}".
  int depth;
  const char* key;
  const char* value;
};
// Rows follow document order, and a closing row carries the depth of the member it closes, as the
// model object's rows show.
constexpr Row k_rows[] = {
    {1, "cwd", R"("/home/user/projects/myproject")"},
    {1, "session_id", R"("a1b2c3d4-e5f6-7890-abcd-ef1234567890")"},
    {1, "transcript_path", R"("/home/user/.claude/projects/myproject/transcript.jsonl")"},
    {1, "version", R"("2.0.31")"},
    {1, "exceeds_200k_tokens", "false"},
    {1, "model", "{"},
    {2, "id", R"("claude-sonnet-4-6")"},
    {2, "display_name", R"("Sonnet")"},
    {1, nullptr, "}"},
    {1, "workspace", "{"},
    {2, "current_dir", R"("/home/user/projects/myproject")"},
    {2, "project_dir", R"("/home/user/projects/myproject")"},
    {2, "repo", "{"},
    {3, "host", R"("github.com")"},
    {3, "owner", R"("user")"},
    {3, "name", R"("myproject")"},
    {2, nullptr, "}"},
    {1, nullptr, "}"},
    {1, "output_style", "{"},
    {2, "name", R"("default")"},
    {1, nullptr, "}"},
    {1, "cost", "{"},
    {2, "total_cost_usd", "0.0042"},
    {2, "total_duration_ms", "18500"},
    {2, "total_api_duration_ms", "3200"},
    {2, "total_lines_added", "47"},
    {2, "total_lines_removed", "12"},
    {1, nullptr, "}"},
    {1, "context_window", "{"},
    {2, "total_input_tokens", "10482"},
    {2, "total_output_tokens", "1876"},
    {2, "context_window_size", "200000"},
    {2, "used_percentage", "6.0"},
    {2, "remaining_percentage", "94.0"},
    {2, "current_usage", "{"},
    {3, "input_tokens", "3200"},
    {3, "output_tokens", "480"},
    {3, "cache_creation_input_tokens", "6800"},
    {3, "cache_read_input_tokens", "482"},
    {2, nullptr, "}"},
    {1, nullptr, "}"},
    {1, "vim", "{"},
    {2, "mode", R"("NORMAL")"},
    {1, nullptr, "}"},
    {1, "agent", "{"},
    {2, "name", R"("code")"},
    {1, nullptr, "}"},
    {1, "effort", "{"},
    {2, "level", R"("high")"},
    {1, nullptr, "}"},
    {1, "session_name", R"("sample session")"},
    {1, "pr", "{"},
    {2, "number", "123"},
    {2, "url", R"("https://github.com/user/myproject/pull/123")"},
    {2, "review_state", R"("approved")"},
    {1, nullptr, "}"},
    {1, "worktree", "{"},
    {2, "name", R"("feature")"},
    {2, "path", R"("/home/user/projects/myproject-feature")"},
    {2, "branch", R"("feature")"},
    {2, "original_cwd", R"("/home/user/projects/myproject")"},
    {2, "original_branch", R"("main")"},
    {1, nullptr, "}"},
    {1, "thinking", "{"},
    {2, "enabled", "true"},
    {1, nullptr, "}"},
    {1, "fast_mode", "false"},
    {1, "prompt_cache", "{"},
    {2, "warm", "true"},
    {2, "ttl", R"("5m")"},
    {1, nullptr, "}"},
};

// Builds the expected text with two spaces per depth, CRLF after every line, and the outer braces
// at depth zero.
std::string expected_document() {
  std::string text = "{\r\n";
  const std::size_t count = std::size(k_rows);
  for (std::size_t i = 0; i < count; ++i) {
    const Row& row = k_rows[i];
    text += std::string(2 * row.depth, ' ');
    if (row.key) text += std::string("\"") + row.key + "\": ";
    text += row.value;
    bool opens = row.key && std::string_view(row.value) == "{";
    // A row takes a comma unless it opens an object, or the next row closes one, or it is the last
    // row. So display_name, followed by model's closing row, gets none, while that closing "}" is
    // followed by workspace and becomes "},".
    bool next_closes = i + 1 == count || k_rows[i + 1].key == nullptr;
    if (!opens && !next_closes) text += ',';
    text += "\r\n";
  }
  return text + "}\r\n";
}

// 64-bit FNV-1a: each byte is XORed in and the hash is then multiplied, so a single changed byte
// alters the result.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

TEST(SampleSessionDocument, IsThePublishedSampleByteForByte) {
  std::string_view document = sample_session_document();
  EXPECT_EQ(document, expected_document());
  // Size and hash pin the bytes apart from k_rows, so an edit made to both the table and the
  // document still fails here.
  EXPECT_EQ(document.size(), 1782u);
  EXPECT_EQ(fnv1a(document), 0xcc45cfa42cf6f7c3u);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] != '\n') continue;
    ++lines;
    EXPECT_TRUE(i > 0 && document[i - 1] == '\r') << "bare line feed at byte " << i;
  }
  // 71 rows plus the opening and closing brace lines make 73.
  EXPECT_EQ(lines, 73u);
}

TEST(SampleSessionDocument, ParsesIntoTheSampleContext) {
  auto context = parse_session(sample_session_document());
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->model->display_name, "Sonnet");
  EXPECT_EQ(context->exceeds_200k_tokens, false);
  EXPECT_EQ(context->cost->total_cost_usd, 0.0042);
  EXPECT_EQ(context->cost->total_duration_ms, 18500u);
  EXPECT_EQ(context->context_window->used_percentage, 6.0);
  EXPECT_EQ(context->context_window->current_usage->cache_read_input_tokens, 482u);
  EXPECT_EQ(context->effort->level, "high");
  // The sample has no rate_limits member, so that field stays empty.
  EXPECT_FALSE(context->rate_limits);
  EXPECT_EQ(context->workspace->repo->name, "myproject");
  EXPECT_EQ(context->pr->number, 123u);
  EXPECT_EQ(context->worktree->original_branch, "main");
  EXPECT_EQ(context->thinking->enabled, true);
  EXPECT_EQ(context->prompt_cache->warm, true);
}

class SampleSessionFile : public ::testing::Test {
 protected:
  TempDir home;
  // Members initialise in order: the temporary home exists before HOME points at it, and file is
  // built from it.
  ScopedEnv home_env{"HOME", home.path().string()};
  fs::path file = home.path() / ".config/vexel/sample-context.json";
};

TEST_F(SampleSessionFile, IsCreatedOnceAndReadOnEveryLaterRun) {
  SampleSession first = sample_session();
  EXPECT_EQ(first.note,
            "Created sample context at " + file.string() + ". Edit it to test different threshold scenarios.");
  EXPECT_EQ(read_text(file), sample_session_document());
  EXPECT_EQ(first.context.model->display_name, "Sonnet");

  SampleSession second = sample_session();
  // The file exists now, so the second run reads it and gives no note.
  EXPECT_FALSE(second.note);

  std::string edited(sample_session_document());
  std::string_view used = "\"used_percentage\": 6.0";
  // Raising used_percentage from 6.0 to 85.0 shows that later runs read the user's edits, not the
  // built-in document.
  edited.replace(edited.find(used), used.size(), "\"used_percentage\": 85.0");
  home.write(".config/vexel/sample-context.json", edited);
  SampleSession third = sample_session();
  EXPECT_FALSE(third.note);
  EXPECT_EQ(third.context.context_window->used_percentage, 85.0);
  EXPECT_EQ(read_text(file), edited) << "the user's copy is never rewritten";
}

TEST_F(SampleSessionFile, DamagedCopiesFallBackToTheBuiltInSilently) {
  // Broken JSON, a member of the wrong type, a string holding a byte that cannot appear in UTF-8,
  // and an empty file each fall back to the built-in 6.0. None of them gives a note or a log
  // event, and each file keeps its content.
  for (std::string content : {"{ not json", "{\"cwd\": 1}", "{\"cwd\": \"\xff\"}", ""}) {
    home.write(".config/vexel/sample-context.json", content);
    log::Capture capture;
    SampleSession sample = sample_session();
    EXPECT_FALSE(sample.note);
    EXPECT_EQ(sample.context.context_window->used_percentage, 6.0) << content;
    EXPECT_TRUE(capture.events().empty());
    EXPECT_EQ(read_text(file), content);
  }

  fs::remove(file);
  fs::create_directories(file);  // a folder in its place: found, unreadable, left alone
  SampleSession sample = sample_session();
  EXPECT_FALSE(sample.note);
  EXPECT_EQ(sample.context.model->display_name, "Sonnet");
  EXPECT_TRUE(fs::is_empty(file));
}

TEST_F(SampleSessionFile, CreationFailureIsSilent) {
  // A file named .config sits where the copy's folder chain must go, so creating the copy fails.
  home.write(".config", "a file where the folder should be");
  log::Capture capture;
  SampleSession sample = sample_session();
  EXPECT_FALSE(sample.note);
  EXPECT_EQ(sample.context.model->display_name, "Sonnet");
  EXPECT_TRUE(capture.events().empty());
}

TEST(SampleSessionWithoutHome, UsesTheBuiltInAndCreatesNothing) {
  TempDir dir;
  ScopedEnv claude_home("CLAUDE_HOME", dir.path().string());  // only HOME names the sample's place
  fs::path previous = fs::current_path();
  fs::current_path(dir.path());  // where an empty HOME would lead a relative path
  // HOME unset, empty, and holding a byte that cannot appear in UTF-8: each gives the built-in
  // sample.
  for (std::optional<std::string> value :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"\xff"}}) {
    ScopedEnv home("HOME", value);
    SampleSession sample = sample_session();
    EXPECT_FALSE(sample.note);
    EXPECT_EQ(sample.context.model->display_name, "Sonnet");
  }
  // The working folder is restored before the final check; the folder staying empty shows that no
  // relative path was written to.
  fs::current_path(previous);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vexel
