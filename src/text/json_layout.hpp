#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// JSON as text: where the members of an object sit, how deep a document
/// nests, and a laid-out copy that keeps every number and string as written.
/// A number read into a value and printed again may come back in another form
/// (a wide integer as a float); these work on the text and never do. Each is
/// one linear pass without recursion, whatever the nesting.
namespace vexel {

/// One member of an object, as byte offsets into the text.
struct JsonMember {
  /// The key, its escapes resolved.
  std::string key;
  /// Just after the ',' or '{' before the member: the white space before the key starts here.
  std::size_t lead;
  /// The quoted key.
  std::size_t key_begin;
  std::size_t key_end;
  /// The value, without the white space around it.
  std::size_t value_begin;
  std::size_t value_end;
};

struct JsonObjectLayout {
  /// The offsets of '{' and '}'.
  std::size_t open;
  std::size_t close;
  /// In the order of the text; a key written twice is listed twice.
  std::vector<JsonMember> members;
};

/// The members of the object whose '{' is at `open`, for text that holds valid
/// JSON there; nothing when it does not.
std::optional<JsonObjectLayout> json_object_layout(std::string_view text, std::size_t open);

/// The offset of the first byte of `text` at or after `at` that is not JSON white space.
std::size_t skip_json_space(std::string_view text, std::size_t at);

/// Whether objects and arrays in `text` nest more than `levels` deep (the
/// outermost one is level 1). Quoted text does not count.
bool json_nested_deeper_than(std::string_view text, std::size_t levels);

/// Valid JSON laid out with every member and element on a line of its own,
/// two spaces per level, one blank after each colon and {} and [] for empty
/// ones; numbers, strings and keys keep their text. Nothing when the result
/// would be longer than `max_bytes`: the work stops there.
std::optional<std::string> pretty_json(std::string_view text, std::size_t max_bytes);

}  // namespace vexel
