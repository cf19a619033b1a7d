/*
 * Tests parse_session, which reads a session JSON document into a Context whose members are all
 * optional, so that null, missing and unknown members never fail it. The older members are strict:
 * any wrong type, out-of-range number, duplicate key or trailing text fails the whole parse with
 * an error naming the line and column and quoting what was last read. The newer members are
 * lenient: a value that does not fit drops only that member, logs its dotted path at debug level
 * and leaves the rest of the document parsed. Control characters inside strings pass through
 * unchanged.
 */
#include "session/session_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "log.hpp"
#include "session/session_reader.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

TEST(ParseSession, AcceptsEveryValueOfTheRightType) {
  // One document with every member filled, with integers at the very ends of the u64 and i64
  // ranges.
  auto context = parse_session(R"({
    "cwd": "/w", "session_id": "s", "transcript_path": "/t/x.jsonl", "version": "2.0.31",
    "exceeds_200k_tokens": true,
    "model": {"id": "claude-opus-4-1", "display_name": "Opus"},
    "workspace": {"current_dir": "/w", "project_dir": "/p"},
    "output_style": {"name": "default"},
    "cost": {"total_cost_usd": 1, "total_duration_ms": 18500, "total_api_duration_ms": 18446744073709551615,
             "total_lines_added": 9223372036854775807, "total_lines_removed": -9223372036854775808},
    "context_window": {"total_input_tokens": 1, "total_output_tokens": 2, "context_window_size": 200000,
                       "used_percentage": 6.5, "remaining_percentage": 93.5,
                       "current_usage": {"input_tokens": 3, "output_tokens": 4,
                                         "cache_creation_input_tokens": 5, "cache_read_input_tokens": 6}},
    "vim": {"mode": "NORMAL"}, "agent": {"name": "code"}, "effort": {"level": "high"},
    "rate_limits": {"five_hour": {"used_percentage": 37.4, "resets_at": 1738332000}, "seven_day": {}}
  })");
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->model->display_name, "Opus");
  // An integer is accepted where an f64 is expected; the reverse case fails further down.
  EXPECT_EQ(context->cost->total_cost_usd, 1.0);
  // 18446744073709551615 is the largest u64 and must arrive exact, not through a double.
  EXPECT_EQ(context->cost->total_api_duration_ms, UINT64_MAX);
  EXPECT_EQ(context->cost->total_lines_removed, INT64_MIN);
  EXPECT_EQ(context->context_window->current_usage->cache_read_input_tokens, 6u);
  EXPECT_EQ(context->rate_limits->five_hour->resets_at, 1738332000u);
  // An empty object still yields a present struct, just with every field absent.
  ASSERT_TRUE(context->rate_limits->seven_day);
  EXPECT_FALSE(context->rate_limits->seven_day->used_percentage);
  EXPECT_EQ(context->exceeds_200k_tokens, true);
}

TEST(ParseSession, NullAndMissingMembersAreAbsentAndUnknownMembersAreIgnored) {
  auto empty = parse_session("{}");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->model);
  EXPECT_FALSE(empty->cwd);

  // An explicit null reads the same as a missing member, at the top level and inside nested
  // objects.
  auto nulls = parse_session(R"({"model": null, "cwd": null, "cost": {"total_cost_usd": null}})");
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->model);
  EXPECT_FALSE(nulls->cost->total_cost_usd);

  auto empty_model = parse_session(R"({"model": {}})");
  ASSERT_TRUE(empty_model);
  ASSERT_TRUE(empty_model->model);
  EXPECT_FALSE(empty_model->model->display_name);

  // Unknown members of any shape and depth are skipped, including an "id" inside an unknown
  // object, which must not be taken for a known field.
  auto unknown = parse_session(R"({"future": [1, "two", {"x": [null, true]}, [[]]], "model": {"extra": {"a": 1},
                                   "display_name": "Sonnet", "more": [{"id": 5}]}, "extra_obj": {"id": []}})");
  ASSERT_TRUE(unknown) << unknown.error();
  EXPECT_EQ(unknown->model->display_name, "Sonnet");
}

TEST(ParseSession, RejectsWrongTypesRangesDuplicatesAndTrailingText) {
  struct Case {
    const char* document;
    const char* message;  // part of the error text
  };
  // One rejection per rule: a float is never an integer, even 18500.0 or 1e3; a negative is never
  // a u64; one past the largest u64 or i64 fails; a duplicate key fails even when its second value
  // is null; a leading byte order mark fails; 1e400 overflows f64.
  const Case cases[] = {
      {R"({"cost": {"total_duration_ms": 18500.0}})", "invalid type: floating point `18500.0`, expected u64"},
      {R"({"cost": {"total_duration_ms": 1e3}})", "expected u64"},
      {R"({"context_window": {"total_input_tokens": -3}})", "integer `-3`, expected u64"},
      {R"({"cost": {"total_duration_ms": 18446744073709551616}})", "expected u64"},
      {R"({"cost": {"total_lines_added": 9223372036854775808}})", "expected i64"},
      {R"({"cost": {"total_lines_added": 1.5}})", "expected i64"},
      {R"({"cost": {"total_cost_usd": "1"}})", "invalid type: string \"1\", expected f64"},
      {R"({"cwd": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"exceeds_200k_tokens": "yes"})", "expected a boolean"},
      {R"({"model": "Sonnet"})", "expected struct Model"},
      {R"({"model": ["a", "b"]})", "invalid type: sequence, expected struct Model"},
      {R"({"context_window": {"current_usage": 3}})", "expected struct CurrentUsage"},
      {R"([])", "expected struct Context"},
      {R"("text")", "expected struct Context"},
      {R"({"model": {"id": "a", "id": "b"}})", "duplicate field `id`"},
      {R"({"cwd": "a", "cwd": null})", "duplicate field `cwd`"},
      {R"({} stray)", "expected end of input"},
      {R"({"model": )", "unexpected end of input"},
      {"\xEF\xBB\xBF{}", "unexpected byte order mark"},
      {R"({"cost": {"total_cost_usd": 1e400}})", "number overflow"},
  };
  for (const auto& c : cases) {
    auto context = parse_session(c.document);
    ASSERT_FALSE(context) << c.document;
    // Only a fragment of each message is matched, and every error must also carry a line and
    // column.
    EXPECT_NE(context.error().find(c.message), std::string::npos) << c.document << " -> " << context.error();
    EXPECT_NE(context.error().find("line "), std::string::npos) << context.error();
    EXPECT_NE(context.error().find("column"), std::string::npos) << context.error();
  }
}

TEST(ParseSession, ErrorsNameTheLineAndColumn) {
  // The bad -1 sits on the third line of the text, so lines are counted from 1.
  auto context = parse_session("{\n  \"cost\": {\n    \"total_duration_ms\": -1\n  }\n}");
  ASSERT_FALSE(context);
  EXPECT_NE(context.error().find("at line 3 column"), std::string::npos) << context.error();
}

// The reader quotes what it last read; a character it stopped inside is quoted whole.
TEST(ParseSession, ErrorsQuoteWholeCharacters) {
  // Each expected quote runs to the end of the multi-byte character the reader stopped in. In the
  // "x" case the quote ends at "x", because the reader stopped there before the next character
  // began.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xC2\xA0{}", "last read: '\xC2\xA0'"},
      {"{\"a\": \xC3\xA9}", "last read: '\"a\": \xC3\xA9'"},
      {"{\"a\": \xE2\x82\xAC}", "last read: '\"a\": \xE2\x82\xAC'"},
      {"{\"a\": \xF0\x9F\x98\x80 }", "last read: '\"a\": \xF0\x9F\x98\x80'"},
      {"{\"a\": x\xC3\xA9}", "last read: '\"a\": x'"},
      {"{\"key\" \xEF\xBB\xBF: 1}", "last read: '\"key\" \xEF\xBB\xBF'; expected ':'"},
  };
  for (const auto& [document, quoted] : cases) {
    auto context = parse_session(document);
    ASSERT_FALSE(context) << document;
    EXPECT_TRUE(context.error().ends_with(quoted)) << context.error();
    // Quoting whole characters keeps the error text valid UTF-8, so it can be printed or logged as
    // text.
    EXPECT_TRUE(is_valid_utf8(context.error())) << context.error();
  }
}

TEST(ParseSession, ReadsTheNewerMembers) {
  auto context = parse_session(R"({
    "session_name": "refactor",
    "workspace": {"current_dir": "/w", "added_dirs": ["/a", "/b"], "git_worktree": "wt",
                  "repo": {"host": "github.com", "owner": "acme", "name": "vexel"}},
    "pr": {"number": 123, "url": "https://github.com/acme/vexel/pull/123", "review_state": "approved"},
    "worktree": {"name": "wt", "path": "/w/wt", "branch": "feature", "original_cwd": "/w", "original_branch": "main"},
    "thinking": {"enabled": true}, "fast_mode": false,
    "prompt_cache": {"warm": true, "ttl": "5m", "expires_at": 1765000000, "hit_ratio": 0.93}
  })");
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->session_name, "refactor");
  // added_dirs is a list of strings, kept in document order.
  EXPECT_EQ(context->workspace->added_dirs, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(context->workspace->git_worktree, "wt");
  EXPECT_EQ(context->workspace->repo->owner, "acme");
  EXPECT_EQ(context->pr->number, 123u);
  EXPECT_EQ(context->pr->review_state, "approved");
  EXPECT_EQ(context->worktree->original_branch, "main");
  EXPECT_EQ(context->thinking->enabled, true);
  EXPECT_EQ(context->fast_mode, false);
  EXPECT_EQ(context->prompt_cache->ttl, "5m");
  EXPECT_EQ(context->prompt_cache->expires_at, 1765000000u);
}

// A newer member that does not fit loses that one value, says so at debug
// level with its dotted path, and leaves the rest of the document standing.
TEST(ParseSession, ANewerMemberThatDoesNotFitIsAbsentAlone) {
  struct Case {
    std::string_view member;  // JSON text of one or more members
    std::string_view path;
    // A captureless lambda converts to this function pointer. Each one checks both that the bad
    // member is gone and that its siblings survived.
    bool (*absent)(const Context&);
  };
  // A duplicate key inside a newer member keeps the first value (7) instead of failing the parse.
  // An added_dirs list with one bad element loses the whole list. When two prompt_cache fields are
  // bad, both are dropped and ttl stays.
  const Case cases[] = {
      {R"("session_name": 5)", "session_name", [](const Context& c) { return !c.session_name; }},
      {R"("session_name": {"a": [1]})", "session_name", [](const Context& c) { return !c.session_name; }},
      {R"("pr": {"number": "123", "url": "u"})", "pr.number",
       [](const Context& c) { return !c.pr->number && c.pr->url == "u"; }},
      {R"("pr": {"number": -1})", "pr.number", [](const Context& c) { return !c.pr->number; }},
      {R"("pr": {"number": 12.5})", "pr.number", [](const Context& c) { return !c.pr->number; }},
      {R"("pr": {"number": 1e99})", "pr.number", [](const Context& c) { return !c.pr->number; }},
      {R"("pr": {"number": 123456789012345678901234567890})", "pr.number",
       [](const Context& c) { return !c.pr->number; }},
      {R"("pr": {"number": 7, "number": 8})", "pr.number", [](const Context& c) { return c.pr->number == 7u; }},
      {R"("pr": [1, {"number": 2}])", "pr", [](const Context& c) { return !c.pr; }},
      {R"("pr": "#12")", "pr", [](const Context& c) { return !c.pr; }},
      {R"("worktree": {"name": ["x"], "branch": "b"})", "worktree.name",
       [](const Context& c) { return !c.worktree->name && c.worktree->branch == "b"; }},
      {R"("thinking": {"enabled": "yes"})", "thinking.enabled", [](const Context& c) { return !c.thinking->enabled; }},
      {R"("thinking": true)", "thinking", [](const Context& c) { return !c.thinking; }},
      {R"("fast_mode": 1)", "fast_mode", [](const Context& c) { return !c.fast_mode; }},
      {R"("prompt_cache": {"warm": 1, "expires_at": "soon", "ttl": "5m"})", "prompt_cache.warm",
       [](const Context& c) { return !c.prompt_cache->warm && !c.prompt_cache->expires_at && c.prompt_cache->ttl; }},
      {R"("prompt_cache": {"expires_at": -5})", "prompt_cache.expires_at",
       [](const Context& c) { return !c.prompt_cache->expires_at; }},
      {R"("workspace": {"current_dir": "/w", "repo": {"owner": 3, "name": "v"}})", "workspace.repo.owner",
       [](const Context& c) { return !c.workspace->repo->owner && c.workspace->repo->name == "v"; }},
      {R"("workspace": {"current_dir": "/w", "repo": "acme/v"})", "workspace.repo",
       [](const Context& c) { return !c.workspace->repo; }},
      {R"("workspace": {"current_dir": "/w", "git_worktree": false})", "workspace.git_worktree",
       [](const Context& c) { return !c.workspace->git_worktree; }},
      {R"("workspace": {"current_dir": "/w", "added_dirs": ["/a", 2, "/c"]})", "workspace.added_dirs",
       [](const Context& c) { return !c.workspace->added_dirs; }},
      {R"("workspace": {"current_dir": "/w", "added_dirs": ["/a", ["/b"], {"c": []}, null]})", "workspace.added_dirs",
       [](const Context& c) { return !c.workspace->added_dirs; }},
      {R"("workspace": {"current_dir": "/w", "added_dirs": "/a"})", "workspace.added_dirs",
       [](const Context& c) { return !c.workspace->added_dirs; }},
  };
  for (const Case& test : cases) {
    // Each member is placed between the strict members model and cost, so the checks below can
    // show that leniency did not spoil its neighbours.
    std::string document =
        R"({"model": {"display_name": "Opus"}, )" + std::string(test.member) + R"(, "cost": {"total_lines_added": 4}})";
    // Created inside the loop, so each case reads back only the messages logged while parsing its
    // own document.
    log::Capture capture;
    auto context = parse_session(document);
    ASSERT_TRUE(context) << document << ": " << context.error();
    EXPECT_TRUE(test.absent(*context)) << document;
    EXPECT_EQ(context->model->display_name, "Opus") << document;
    EXPECT_EQ(context->cost->total_lines_added, 4) << document;
    // The workspace cases also prove that current_dir, parsed beside the bad member, is kept.
    if (context->workspace) {
      EXPECT_EQ(context->workspace->current_dir, "/w") << document;
    }
    auto debug = capture.messages(log::Level::debug);
    EXPECT_TRUE(std::any_of(debug.begin(), debug.end(), [&](const std::string& m) {
      // The path is matched with a space before and a colon after, so "pr" does not match a
      // message about "pr.number".
      return m.find(" " + std::string(test.path) + ":") != std::string::npos;
    })) << document;
    // Dropping a member is reported at debug level only; a warning would fail the case.
    EXPECT_TRUE(capture.messages(log::Level::warn).empty()) << document;
  }
}

TEST(ParseSession, MembersBesideTheNewerOnesStayStrict) {
  // Each document pairs a member that would fail the strict rules with, in most cases, a lenient
  // one. The strict failure still rejects the whole document, and a bad newer member never shields
  // it.
  for (std::string_view document : {
           R"({"workspace": {"added_dirs": 5, "current_dir": 5}})",
           R"({"workspace": {"git_worktree": "x", "project_dir": ["p"]}})",
           R"({"pr": {"number": "1"}, "cost": {"total_duration_ms": -1}})",
           R"({"fast_mode": 1, "model": {"id": "a", "id": "b"}})",
           R"({"workspace": "w", "pr": 1})",
       }) {
    EXPECT_FALSE(parse_session(document)) << document;
  }
}

TEST(ParseSession, KeepsControlCharactersThatOnlyReadSessionStrips) {
  auto context = parse_session(R"({"model": {"display_name": "\u001b[31mSonnet\n"}})");
  ASSERT_TRUE(context);
  // The escape byte and the trailing newline survive parsing; stripping them is left to the
  // reader.
  EXPECT_EQ(context->model->display_name, "\x1b[31mSonnet\n");
}

}  // namespace
}  // namespace vexel
