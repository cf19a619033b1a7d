#include "commands/settings_edit.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/json_layout.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_key = "statusLine";

tl::unexpected<std::string> too_long(std::size_t max_bytes) {
  return tl::unexpected("the result would be larger than " + std::to_string(max_bytes) + " bytes");
}

tl::unexpected<std::string> not_an_object() { return tl::unexpected(std::string("not a JSON object")); }

std::string quoted(std::string_view text) {
  constexpr bool k_ensure_ascii = false;
  return nlohmann::json(text).dump(-1, ' ', k_ensure_ascii, nlohmann::json::error_handler_t::replace);
}

const JsonMember* last_named(const JsonObjectLayout& object, std::string_view key) {
  for (auto member = object.members.rbegin(); member != object.members.rend(); ++member) {
    if (member->key == key) return &*member;
  }
  return nullptr;
}

// How the members of an object are written: the white space before a key and
// the text from a key to its value. Taken from the last member; an empty
// object gets the layout of a file vexel writes itself.
struct MemberStyle {
  std::string_view lead = "\n  ";
  std::string_view colon = ": ";
};

MemberStyle style_of(std::string_view text, const JsonObjectLayout& object) {
  if (object.members.empty()) return {};
  const JsonMember& last = object.members.back();
  return {text.substr(last.lead, last.key_begin - last.lead),
          text.substr(last.key_end, last.value_begin - last.key_end)};
}

// The statusLine object running `command` (quoted), for a member written in `style`.
std::string status_line_value(const MemberStyle& style, const std::string& command) {
  const std::string type = "\"type\"" + std::string(style.colon) + "\"command\",";
  const std::string run = "\"command\"" + std::string(style.colon) + command;
  const std::size_t line_end = style.lead.rfind('\n');
  if (line_end == std::string_view::npos) {
    // On one line: a blank after the comma as after the colon.
    const std::string_view blank = style.colon.ends_with(' ') ? " " : "";
    return "{" + type + std::string(blank) + run + "}";
  }
  // One level deeper than the member, with the member's own indentation as the step.
  const std::string new_line(style.lead.substr(0, line_end + 1).ends_with("\r\n") ? "\r\n" : "\n");
  const std::string indent(style.lead.substr(line_end + 1));
  const std::string inner = new_line + indent + indent;
  return "{" + inner + type + inner + run + new_line + indent + "}";
}

// `text` with the member `key` of `object` set to `value`: the last member of
// that name gets the new value; without one, it is added after the last member.
std::string with_member(std::string_view text, const JsonObjectLayout& object, std::string_view key,
                        std::string_view value) {
  std::string out;
  if (const JsonMember* member = last_named(object, key)) {
    out.append(text.substr(0, member->value_begin)).append(value).append(text.substr(member->value_end));
    return out;
  }
  const MemberStyle style = style_of(text, object);
  const std::string added = std::string(style.lead) + quoted(key) + std::string(style.colon) + std::string(value);
  if (object.members.empty()) {
    const std::size_t line_end = style.lead.rfind('\n');
    out.append(text.substr(0, object.open + 1)).append(added).append(style.lead.substr(0, line_end + 1));
    out.append(text.substr(object.close));
    return out;
  }
  const std::size_t end = object.members.back().value_end;
  out.append(text.substr(0, end)).append(",").append(added).append(text.substr(end));
  return out;
}

std::optional<JsonObjectLayout> top_level(std::string_view text) {
  return json_object_layout(text, skip_json_space(text, 0));
}

}  // namespace

tl::expected<std::string, std::string> with_status_line(std::string_view text, std::string_view command,
                                                        std::size_t max_bytes) {
  auto object = top_level(text);
  if (!object) return not_an_object();
  const std::string command_json = quoted(command);
  std::string out;
  const JsonMember* existing = last_named(*object, k_key);
  std::optional<JsonObjectLayout> inner;
  if (existing) inner = json_object_layout(text, existing->value_begin);
  if (inner && !inner->members.empty()) {
    // Claude Code's other statusLine settings (its padding) stay as they are.
    out = with_member(text, *inner, "type", "\"command\"");
    inner = json_object_layout(out, existing->value_begin);
    if (!inner) return not_an_object();
    out = with_member(out, *inner, "command", command_json);
  } else {
    out = with_member(text, *object, k_key, status_line_value(style_of(text, *object), command_json));
  }
  if (out.size() > max_bytes) return too_long(max_bytes);
  return out;
}

tl::expected<std::string, std::string> without_status_line(std::string_view text, std::size_t max_bytes) {
  auto object = top_level(text);
  if (!object) return not_an_object();
  struct Member {
    std::string_view key;
    std::string_view value;
  };
  std::vector<Member> members;
  std::unordered_map<std::string_view, std::size_t> place;
  std::optional<std::size_t> removed;
  for (const JsonMember& member : object->members) {
    Member kept{text.substr(member.key_begin, member.key_end - member.key_begin),
                text.substr(member.value_begin, member.value_end - member.value_begin)};
    auto [at, added] = place.try_emplace(member.key, members.size());
    if (added) {
      members.push_back(kept);
      if (member.key == k_key) removed = at->second;
    } else {
      members[at->second].value = kept.value;
    }
  }
  if (removed) {
    if (*removed + 1 != members.size()) members[*removed] = members.back();
    members.pop_back();
  }
  std::string compact = "{";
  for (const Member& member : members) {
    if (compact.size() > 1) compact += ',';
    compact.append(member.key).append(":").append(member.value);
  }
  compact += '}';
  // The final line feed counts too.
  auto laid_out = pretty_json(compact, max_bytes == 0 ? 0 : max_bytes - 1);
  if (!laid_out) return too_long(max_bytes);
  return *laid_out + "\n";
}

}  // namespace vexel
