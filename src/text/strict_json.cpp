/*
 * Parses JSON strictly, refusing a byte-order mark and a key repeated within one object, and reads
 * typed members out of a parsed object. A parse error's message goes through whole_characters, so
 * the character the library stopped inside is shown whole. JsonObjectReader keeps only the first
 * error. Each typed reader goes through read, which skips missing or null members and records a
 * type mismatch through fail.
 */
#include "text/strict_json.hpp"

#include <set>
#include <vector>

#include "text/unicode.hpp"

namespace vexel {

tl::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text) {
  using nlohmann::json;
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
  } catch (const json::parse_error& error) {
    // error.byte tells where reading stopped, and the rest of a character cut short in the message
    // is taken from there.
    return tl::unexpected(whole_characters(error.what(), text, error.byte));
  } catch (const json::exception& error) {
    return tl::unexpected(std::string(error.what()));
  }
  if (!duplicate.empty()) return tl::unexpected("duplicate field `" + duplicate + "`");
  return value;
}

std::string whole_characters(std::string message, std::string_view document, std::size_t position) {
  auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  // In a message about valid UTF-8, the only ill-formed bytes are a character cut short.
  std::size_t cut = valid_utf8_prefix(message);
  if (cut == message.size()) return message;
  auto lead = static_cast<unsigned char>(message[cut]);
  // The expected length comes from the lead byte, for example 3 for 0xE2. A byte that cannot lead
  // a character, such as a continuation byte, 0xC0 or 0xC1, gives 0, and nothing is added.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  std::size_t have = 1;
  while (have < length && cut + have < message.size() && continuation(message[cut + have])) ++have;
  std::string rest;
  // Copies continuation bytes from the document, starting at position, until the character is
  // complete. For example, a message ending in a lone three-byte lead gets the document's next two
  // continuation bytes.
  for (std::size_t at = position; have + rest.size() < length && at < document.size() && continuation(document[at]);
       ++at)
    rest += document[at];
  message.insert(cut + have, rest);
  return message;
}

const nlohmann::json* JsonObjectReader::get(const char* name) const {
  auto found = m_object.find(name);
  // A null member reads the same as a missing one.
  return found == m_object.end() || found->is_null() ? nullptr : &*found;
}

template <class T, class Accepts>
void JsonObjectReader::read(const char* name, std::optional<T>& out, Accepts accepts, const char* expected) {
  const nlohmann::json* value = get(name);
  if (value == nullptr) return;
  // On a type mismatch out stays as it was, and fail keeps only the first error.
  if (!accepts(*value)) return fail("invalid type for `" + std::string(name) + "`, expected " + expected);
  out = value->get<T>();
}

void JsonObjectReader::number(const char* name, std::optional<double>& out) {
  read(
      name, out, [](const nlohmann::json& v) { return v.is_number(); }, "a number");
}

void JsonObjectReader::text(const char* name, std::optional<std::string>& out) {
  read(
      name, out, [](const nlohmann::json& v) { return v.is_string(); }, "a string");
}

void JsonObjectReader::boolean(const char* name, std::optional<bool>& out) {
  read(
      name, out, [](const nlohmann::json& v) { return v.is_boolean(); }, "a boolean");
}

void JsonObjectReader::unsigned_integer(const char* name, std::optional<std::uint64_t>& out) {
  // This holds only for numbers the library stored as unsigned integers, so -1 and 3.0 are
  // refused.
  read(
      name, out, [](const nlohmann::json& v) { return v.is_number_unsigned(); }, "an unsigned integer");
}

void JsonObjectReader::fail(std::string error) {
  if (!m_error) m_error = std::move(error);
}

}  // namespace vexel
