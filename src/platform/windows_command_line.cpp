/*
 * Joins and splits Windows command lines by the C runtime's quoting rules. quote_windows_argument
 * escapes one argument, and windows_command_line joins a program and its arguments.
 * split_windows_command_line reads the arguments back after skipping the program name.
 */
#include "platform/windows_command_line.hpp"

namespace vexel::platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string quote_windows_argument(std::string_view argument) {
  // An empty argument is quoted, since it would otherwise vanish between blanks.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes only escape when a quote follows them.
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows: the run before it is doubled.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& arg : args) line += " " + quote_windows_argument(arg);
  return line;
}

std::vector<std::string> split_windows_command_line(std::string_view line) {
  std::size_t pos = 0;
  // The program name is skipped up to the first blank or tab outside quotes; quotes only toggle
  // quoting here and nothing escapes.
  for (bool quoted = false; pos < line.size() && (quoted || !is_blank(line[pos])); ++pos) {
    if (line[pos] == '"') quoted = !quoted;
  }

  std::vector<std::string> args;
  for (;;) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos >= line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (pos < line.size() && (quoted || !is_blank(line[pos]))) {
      char c = line[pos];
      if (c == '\\') {
        std::size_t run = 0;
        for (; pos < line.size() && line[pos] == '\\'; ++pos) ++run;
        bool quote_follows = pos < line.size() && line[pos] == '"';
        // Example: three backslashes then a quote give one backslash and a literal quote. Four
        // give two backslashes, and the quote toggles quoting on the next pass.
        arg.append(quote_follows ? run / 2 : run, '\\');
        // An odd run escapes the quote; after an even one the quote is read as a quote.
        if (quote_follows && run % 2 == 1) {
          arg += '"';
          ++pos;
        }
      } else if (c == '"') {
        // Inside quotes, two quotes give one literal quote and quoting stays on; both characters
        // are consumed.
        if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
          arg += '"';
          ++pos;
        } else {
          quoted = !quoted;
        }
        ++pos;
      } else {
        arg += c;
        ++pos;
      }
    }
    // A quoted empty argument such as "" is kept as an empty string.
    args.push_back(std::move(arg));
  }
}

}  // namespace vexel::platform
