/*
 * Parses one JSON value through nlohmann::json while a parser callback collects the keys of each
 * open object and remembers the first key repeated in one object. That repeat becomes the error
 * only after parsing succeeds, so a syntax error is reported first.
 */
#include "strict_json.hpp"

#include <set>
#include <vector>

namespace vexel {

tl::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text) {
  using nlohmann::json;
  // The innermost object is last, and each nested object gets its own set, so a key shared by a
  // parent and a child is not a duplicate.
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case json::parse_event_t::key:
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second && duplicate.empty())
          duplicate = parsed.get<std::string>();
        break;
      default:
        break;
    }
    return true;
  };
  // The reader skips a byte-order mark, which is not JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return tl::unexpected(std::string("expected value at line 1 column 1"));
  json value;
  try {
    value = json::parse(text.begin(), text.end(), watch);
  } catch (const json::exception& error) {
    return tl::unexpected(std::string(error.what()));
  }
  if (!duplicate.empty()) return tl::unexpected("duplicate field `" + duplicate + "`");
  return value;
}

}  // namespace vexel
