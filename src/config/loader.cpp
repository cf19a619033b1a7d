/*
 * Reads one configuration file and fills a caller's record in place: the text is read under a size
 * cap and checked for UTF-8, parsed as TOML, then either its [vexel] table or its top level is
 * converted into the record. Read and parse errors return before the record is touched; a
 * conversion error resets it to defaults. The expected-returning loaders build a default record
 * and fill it through load_config_into.
 */
#include "config/loader.hpp"

#include <string_view>

#include "config/config.hpp"
#include "config/config_toml.hpp"
#include "config/toml_document.hpp"
#include "log.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "text/unicode.hpp"

namespace vexel {
namespace {

constexpr std::string_view k_target = "vexel::config";

tl::expected<std::string, std::string> read_config_text(const std::filesystem::path& path) {
  auto text = platform::read_file(path, k_max_config_bytes);
  // Invalid UTF-8 is turned into a read error here, so the next line gives it the same "cannot
  // read config file" prefix as a failed read.
  if (text && !is_valid_utf8(*text)) text = tl::unexpected(std::string("stream did not contain valid UTF-8"));
  if (!text) return tl::unexpected("cannot read config file " + platform::path_to_utf8(path) + ": " + text.error());
  return text;
}

tl::expected<toml::table, std::string> parse_toml(const std::string& text, const std::filesystem::path& path) {
  auto table = parse_toml_document(text);
  if (!table)
    return tl::unexpected("malformed TOML in " + platform::path_to_utf8(path) + ": " + table.error().display());
  return std::move(*table);
}

// Where a file keeps vexel's keys.
enum class KeysIn { vexel_table, top_level };

// The configuration held by `table`, from its [vexel] table or its top level,
// into `config`; the error otherwise.
std::optional<std::string> convert_config(const toml::table& table, KeysIn keys_in, const std::filesystem::path& path,
                                          VexelConfig& config) {
  std::optional<std::string> error;
  if (keys_in == KeysIn::top_level) {
    error = convert_config_table(table, "", config);
  } else if (const toml::node* vexel = table.get("vexel")) {
    if (auto* vexel_table = vexel->as_table()) {
      error = convert_config_table(*vexel_table, "vexel", config);
    } else {
      error = config_type_error(*vexel, "vexel", "a table");
    }
  }
  if (error) return "malformed TOML in " + platform::path_to_utf8(path) + ": " + *error;
  return std::nullopt;
}

// Back to the defaults after a failed conversion, in a frame of its own: the
// default record it is built from is kilobytes, and only an error needs it.
[[gnu::noinline]] void reset_config(VexelConfig& config) { config = VexelConfig{}; }

}  // namespace

// A read or parse failure returns before `config` changes, so it still holds the defaults the
// caller passed in.
std::optional<std::string> load_config_into(const std::filesystem::path& path, ConfigFile file, VexelConfig& config) {
  auto text = read_config_text(path);
  if (!text) return text.error();
  auto table = parse_toml(*text, path);
  if (!table) return table.error();
  KeysIn keys_in = KeysIn::vexel_table;
  const char* wrapper = "";
  if (file == ConfigFile::dedicated) {
    // Any "vexel" key counts as wrapped, even one that is not a table; convert_config then reports
    // it as a type error rather than reading the top level.
    const bool wrapped = table->contains("vexel");
    log::debug(k_target, wrapped ? "loading vexel.toml with [vexel] section via wrapper"
                                 : "loading vexel.toml in legacy wrapper-free format");
    if (wrapped) wrapper = " (via wrapper)";
    keys_in = wrapped ? KeysIn::vexel_table : KeysIn::top_level;
  }
  if (auto error = convert_config(*table, keys_in, path, config)) {
    // Conversion may have filled some fields before it failed, so the whole record goes back to
    // defaults and no mixed configuration escapes.
    reset_config(config);
    return error;
  }
  log::debug(k_target, "loaded config from " + platform::path_to_utf8(path) + wrapper);
  return std::nullopt;
}

namespace {

// `load_config_into` as a value of its own, for callers that keep it.
tl::expected<VexelConfig, std::string> load_as(const std::filesystem::path& path, ConfigFile file) {
  // A default-constructed expected holds a default VexelConfig, so `*config` is a valid record to
  // fill.
  tl::expected<VexelConfig, std::string> config;
  if (auto error = load_config_into(path, file, *config)) config = tl::unexpected(std::move(*error));
  return config;
}

}  // namespace

ConfigFile config_file_named(const std::filesystem::path& path) {
  return is_dedicated_config_path(path) ? ConfigFile::dedicated : ConfigFile::starship;
}

tl::expected<VexelConfig, std::string> load_starship_config(const std::filesystem::path& path) {
  return load_as(path, ConfigFile::starship);
}

tl::expected<VexelConfig, std::string> load_dedicated_config(const std::filesystem::path& path) {
  return load_as(path, ConfigFile::dedicated);
}

bool is_dedicated_config_path(const std::filesystem::path& path) {
  // "dir/vexel.toml/" still ends in the component vexel.toml.
  std::filesystem::path name = path.filename();
  if (name.empty()) name = path.parent_path().filename();
  // The comparison is exact, so "Vexel.toml" is read as a starship.toml.
  return name == "vexel.toml";
}

tl::expected<VexelConfig, std::string> load_config_file(const std::filesystem::path& path) {
  return load_as(path, config_file_named(path));
}

}  // namespace vexel
