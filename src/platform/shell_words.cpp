#include "platform/shell_words.hpp"

namespace vexel::platform {
namespace {

// Characters that make a shell do more than read a word where they stand unquoted.
constexpr std::string_view k_special = "|&;<>()$`*?[{}\n\r\"'\\";
// Special only at the start of a word: a comment, the home folder.
constexpr std::string_view k_special_first = "#~";

}  // namespace

std::optional<std::vector<std::string>> split_shell_words(std::string_view command, Backslash backslash) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    if (!in_word && k_special_first.find(c) != std::string_view::npos) return std::nullopt;
    in_word = true;
    if (c == '\'') {
      const std::size_t end = command.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word += command.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == command.size() || command[i] == '$' || command[i] == '`') return std::nullopt;
        if (command[i] == '"') break;
        // Inside double quotes a POSIX shell takes a backslash as a quote only before these.
        if (backslash == Backslash::escape && command[i] == '\\' && i + 1 < command.size() &&
            std::string_view("\\\"$`").find(command[i + 1]) != std::string_view::npos)
          ++i;
        if (command[i] == '\n') return std::nullopt;
        word += command[i];
      }
    } else if (c == '\\' && backslash == Backslash::literal) {
      word += c;
    } else if (c == '\\') {
      if (i + 1 == command.size() || command[i + 1] == '\n') return std::nullopt;
      word += command[++i];
    } else if (k_special.find(c) != std::string_view::npos) {
      return std::nullopt;
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace vexel::platform
