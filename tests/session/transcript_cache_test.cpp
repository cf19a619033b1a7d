/*
 * transcript_cache_file maps a transcript path and a suffix to a file in a "vexel" folder beside
 * the transcript. The file is named by the transcript's stem plus the suffix, and paths with no
 * usable file name yield nothing. write_cache_file creates missing folders and replaces the file's
 * content whole. It leaves no other entry behind and never writes through a symbolic link found at
 * the file's name.
 */
#include "session/transcript_cache.hpp"

#include <gtest/gtest.h>

#include "support/os.hpp"
#include "support/temp_dir.hpp"

namespace vexel {
namespace {

TEST(TranscriptCacheFile, SitsInTheVexelFolderBesideTheTranscript) {
  struct Case {
    const char* transcript;
    std::optional<const char*> file;
  };
  // Only the last extension is dropped ("a.b.c" becomes "a.b"), and a name that begins with a dot
  // is kept whole. A trailing slash is ignored, a relative path stays relative, and "//" and "."
  // are collapsed. The last four cases yield no file at all.
  const Case cases[] = {
      {"/p/proj/abc.jsonl", "/p/proj/vexel/abc-x"},
      {"/p/proj/a.b.c", "/p/proj/vexel/a.b-x"},
      {"/p/proj/.hidden", "/p/proj/vexel/.hidden-x"},
      {"/p/proj/abc.jsonl/", "/p/proj/vexel/abc-x"},
      {"abc.jsonl", "vexel/abc-x"},
      {"/p//q/./t", "/p/q/vexel/t-x"},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"/p/..", std::nullopt},
      {"/p/\xff.jsonl", std::nullopt},
  };
  for (const auto& c : cases) {
    auto file = transcript_cache_file(c.transcript, "-x");
    ASSERT_EQ(file.has_value(), c.file.has_value()) << c.transcript;
    if (file) {
      EXPECT_EQ(*file, std::filesystem::path(*c.file)) << c.transcript;  // as paths: Windows joins with "\\"
    }
  }
}

// Several files are asked for beside one transcript, then beside others.
TEST(TranscriptCacheFile, EachRequestGetsItsOwnTranscriptAndSuffix) {
  struct Request {
    const char* transcript;
    const char* suffix;
    const char* file;
  };
  // The requests alternate transcripts and suffixes, and the first one is repeated after a failing
  // request, to show that no call carries state into the next.
  const Request requests[] = {
      {"/p/a.jsonl", "-x", "/p/vexel/a-x"}, {"/p/a.jsonl", "-y", "/p/vexel/a-y"},
      {"/q/b.jsonl", "-y", "/q/vexel/b-y"}, {"/", "-y", "none"},
      {"/p/a.jsonl", "-x", "/p/vexel/a-x"},
  };
  for (const auto& r : requests) {
    auto file = transcript_cache_file(r.transcript, r.suffix);
    // generic_string gives forward slashes on every system, so one expected text serves all of
    // them.
    EXPECT_EQ(file ? file->generic_string() : "none", r.file) << r.transcript << r.suffix;
  }
}

TEST(WriteCacheFile, CreatesTheFolderAndReplacesTheContent) {
  test::TempDir dir;
  auto file = dir.path() / "proj/vexel/t-x";
  write_cache_file(file, "first and longer");
  // The second content is shorter, so a file that was not truncated would still show the tail of
  // the first.
  write_cache_file(file, "second");
  EXPECT_EQ(test::read_text(file), "second");
  // Nothing but the file itself is left in the folder.
  std::vector<std::filesystem::path> entries(std::filesystem::directory_iterator(file.parent_path()), {});
  // A listing holding only the file shows that no temporary entry is left behind.
  EXPECT_EQ(entries, std::vector<std::filesystem::path>{file});
}

// A link planted at a cache file's name (another user's, in a shared folder)
// is replaced; its target is never written.
TEST(WriteCacheFile, NeverWritesThroughALinkAtItsName) {
  test::TempDir dir;
  auto victim = dir.write("victim", "precious");
  auto file = dir.path() / "proj/vexel/t-x";
  std::filesystem::create_directories(file.parent_path());
  // Some systems or accounts cannot create symbolic links, and the case is skipped there.
  if (!test::make_symlink(victim, file)) GTEST_SKIP() << test::k_no_symlinks;
  write_cache_file(file, "cache");
  EXPECT_EQ(test::read_text(victim), "precious");
  // The link itself is replaced by a regular file holding the new content.
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(test::read_text(file), "cache");
}

}  // namespace
}  // namespace vexel
