#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/context.hpp"

/// The session `explain` shows when no Claude Code session is piped in: a
/// built-in document, and a copy of it in the user's home folder that users
/// edit to watch thresholds and styles react.
namespace vexel {

struct SampleSession {
  Context context;
  std::optional<std::string> note;  ///< set only on the run that created the user's copy
};

/// The built-in sample document: 1782 bytes, every line ending in CR LF.
std::string_view sample_session_document();

/// $HOME/.config/vexel/sample-context.json, or nothing when HOME is unset,
/// empty or not valid Unicode.
std::optional<std::filesystem::path> sample_session_path();

/// The user's copy when it exists and parses; else the built-in document. The
/// copy is created when missing (the note says so) and never rewritten. Every
/// file failure falls back to the built-in document silently.
SampleSession sample_session();

/// The session a report runs on, with the notes that end it.
struct ReportSession {
  Context context;
  std::vector<std::string> notes;
};

/// The session piped on standard input, else (standard input is a terminal,
/// or its document does not parse: a warning of `vexel <command>` says so)
/// the sample session, beside whose made-up transcript nothing is written.
ReportSession report_session(std::string_view command);

}  // namespace vexel
