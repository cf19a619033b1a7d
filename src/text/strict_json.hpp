#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <type_traits>

/// The JSON documents vexel reads from the account service and its own cache files.
namespace vexel {

/// Exactly one JSON value, with only JSON whitespace around it and no object
/// holding the same member twice (a plain reader would silently keep one of
/// them). The error text is the reader's description of the problem.
tl::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text);

/// The JSON library's error `message` with the character it stopped inside
/// quoted whole. The library quotes what it last read ("last read: '…'") up
/// to the byte it could not take, which may be the first byte of a character
/// of several; the rest of that character is taken from `document`, where
/// reading stopped before byte `position`. Other messages come back as they are.
std::string whole_characters(std::string message, std::string_view document, std::size_t position);

/// Reads an object's members by type. A member that is missing or null stays
/// absent; the first member of another type is recorded as the error, after
/// which the object counts as unreadable.
class JsonObjectReader {
 public:
  explicit JsonObjectReader(const nlohmann::json& object) : m_object(object) {}

  /// The member, or nothing when it is missing or null.
  const nlohmann::json* get(const char* name) const;

  void number(const char* name, std::optional<double>& out);
  void text(const char* name, std::optional<std::string>& out);
  void boolean(const char* name, std::optional<bool>& out);
  void unsigned_integer(const char* name, std::optional<std::uint64_t>& out);

  /// Records a problem the caller found itself; the first problem stands.
  void fail(std::string error);

  bool ok() const { return !m_error; }
  const std::string& error() const { return *m_error; }

 private:
  template <class T, class Accepts>
  void read(const char* name, std::optional<T>& out, Accepts accepts, const char* expected);

  const nlohmann::json& m_object;
  std::optional<std::string> m_error;
};

/// The value as a JSON member of a cache file: null when absent, and when a
/// float is not finite (JSON has no such numbers).
template <class T>
nlohmann::ordered_json json_or_null(const std::optional<T>& value) {
  if (!value) return nullptr;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(*value)) return nullptr;
  }
  return *value;
}

}  // namespace vexel
