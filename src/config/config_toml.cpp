#include "config/config_toml.hpp"

#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vexel {
namespace {

using Error = std::optional<std::string>;

std::string_view type_name(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "string";
    case toml::node_type::integer:
      return "integer";
    case toml::node_type::floating_point:
      return "float";
    case toml::node_type::boolean:
      return "boolean";
    case toml::node_type::date:
      return "date";
    case toml::node_type::time:
      return "time";
    case toml::node_type::date_time:
      return "datetime";
    case toml::node_type::array:
      return "array";
    case toml::node_type::table:
      return "table";
    default:
      return "value";
  }
}

std::string where(const toml::node& node) {
  const auto& begin = node.source().begin;
  return " at line " + std::to_string(begin.line) + ", column " + std::to_string(begin.column);
}

std::string shown(const toml::node& node) {
  if (auto* s = node.as_string()) return "string \"" + s->get() + "\"";
  if (auto* i = node.as_integer()) return "integer `" + std::to_string(i->get()) + "`";
  return std::string(type_name(node));
}

Error type_error(const toml::node& node, std::string_view key, std::string_view expected) {
  return "invalid type: " + shown(node) + ", expected " + std::string(expected) + " for key `" + std::string(key) +
         "`" + where(node);
}

// --- Value conversions ------------------------------------------------------

Error read(const toml::node& node, std::string_view key, std::optional<std::string>& out) {
  if (auto* s = node.as_string()) return out = s->get(), Error{};
  return type_error(node, key, "a string");
}

Error read(const toml::node& node, std::string_view key, std::optional<bool>& out) {
  if (auto* b = node.as_boolean()) return out = b->get(), Error{};
  return type_error(node, key, "a boolean");
}

Error read(const toml::node& node, std::string_view key, std::optional<double>& out) {
  if (auto* f = node.as_floating_point()) return out = f->get(), Error{};
  if (auto* i = node.as_integer()) return out = static_cast<double>(i->get()), Error{};
  return type_error(node, key, "a number");
}

template <class Unsigned>
Error read_unsigned(const toml::node& node, std::string_view key, std::optional<Unsigned>& out, std::string_view name) {
  auto* i = node.as_integer();
  if (i == nullptr) return type_error(node, key, name);
  std::int64_t v = i->get();
  if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<Unsigned>::max())
    return "invalid value: " + shown(node) + ", expected " + std::string(name) + " for key `" + std::string(key) + "`" +
           where(node);
  out = static_cast<Unsigned>(v);
  return {};
}

Error read(const toml::node& node, std::string_view key, std::optional<std::uint32_t>& out) {
  return read_unsigned(node, key, out, "u32");
}

Error read(const toml::node& node, std::string_view key, std::optional<std::uint64_t>& out) {
  return read_unsigned(node, key, out, "u64");
}

Error read(const toml::node& node, std::string_view key, std::optional<std::vector<std::string>>& out) {
  auto* array = node.as_array();
  if (array == nullptr) return type_error(node, key, "an array of strings");
  std::vector<std::string> items;
  for (const auto& item : *array) {
    auto* s = item.as_string();
    if (s == nullptr) return type_error(item, key, "a string");
    items.push_back(s->get());
  }
  out = std::move(items);
  return {};
}

Error read(const toml::node& node, std::string_view key, std::optional<std::map<std::string, std::string>>& out) {
  auto* table = node.as_table();
  if (table == nullptr) return type_error(node, key, "a table of strings");
  std::map<std::string, std::string> items;
  for (const auto& [name, value] : *table) {
    auto* s = value.as_string();
    if (s == nullptr) return type_error(value, std::string(key) + "." + std::string(name.str()), "a string");
    items.emplace(std::string(name.str()), s->get());
  }
  out = std::move(items);
  return {};
}

Error read(const toml::node& node, std::string_view path, std::optional<SubfieldConfig>& out);

// --- Records ------------------------------------------------------------------
//
// Each record lists its keys; `convert` walks the table, fills the listed keys
// and skips every other key without looking at it.

template <class Record>
struct Field {
  std::string_view key;
  std::string_view canonical;  ///< the field's first name, for the duplicate-field error
  ConfigValueType type;
  std::function<Error(const toml::node&, std::string_view path, Record&, bool& already_set)> read;
  /// For a table: appends the keys it holds, below `path`.
  void (*list_keys)(const std::string& path, std::vector<ConfigKey>& keys) = nullptr;
};

template <class Value>
constexpr ConfigValueType value_type() {
  if constexpr (std::is_same_v<Value, std::string>) return ConfigValueType::text;
  if constexpr (std::is_same_v<Value, bool>) return ConfigValueType::boolean;
  if constexpr (std::is_same_v<Value, double>) return ConfigValueType::number;
  if constexpr (std::is_same_v<Value, std::uint32_t>) return ConfigValueType::u32;
  if constexpr (std::is_same_v<Value, std::uint64_t>) return ConfigValueType::u64;
  if constexpr (std::is_same_v<Value, std::vector<std::string>>) return ConfigValueType::text_list;
  if constexpr (std::is_same_v<Value, std::map<std::string, std::string>>) return ConfigValueType::text_map;
  return ConfigValueType::table;
}

template <class Record, auto Fields>
void list_keys_of(const std::string& path, std::vector<ConfigKey>& keys) {
  for (const Field<Record>& f : Fields()) {
    std::string key_path = path.empty() ? std::string(f.key) : path + "." + std::string(f.key);
    keys.push_back({key_path, f.type});
    if (f.list_keys) f.list_keys(key_path, keys);
  }
}

const std::vector<Field<SubfieldConfig>>& subfield_fields();

template <class Record>
Error convert(const toml::table& table, std::string_view path, const std::vector<Field<Record>>& fields, Record& out);

template <class Record, class Value>
Field<Record> field(std::string_view key, std::optional<Value> Record::*member, std::string_view canonical = {}) {
  Field<Record> f{key, canonical.empty() ? key : canonical, value_type<Value>(),
                  [member](const toml::node& node, std::string_view path, Record& record, bool& already_set) {
                    already_set = (record.*member).has_value();
                    return already_set ? Error{} : read(node, path, record.*member);
                  }};
  if constexpr (std::is_same_v<Value, SubfieldConfig>) f.list_keys = &list_keys_of<SubfieldConfig, subfield_fields>;
  return f;
}

template <class Record>
Error convert(const toml::table& table, std::string_view path, const std::vector<Field<Record>>& fields, Record& out) {
  for (const auto& [name, node] : table) {
    for (const auto& f : fields) {
      if (f.key != name.str()) continue;
      std::string key_path = path.empty() ? std::string(f.key) : std::string(path) + "." + std::string(f.key);
      bool already_set = false;
      if (Error e = f.read(node, key_path, out, already_set)) return e;
      if (already_set) return "duplicate field `" + std::string(f.canonical) + "`" + where(node);
      break;
    }
  }
  return {};
}

template <class Record>
Error read_record(const toml::node& node, std::string_view path, std::optional<Record>& out,
                  const std::vector<Field<Record>>& fields) {
  auto* table = node.as_table();
  if (table == nullptr) return type_error(node, path, "a table");
  Record record;
  if (Error e = convert(*table, path, fields, record)) return e;
  out = std::move(record);
  return {};
}

Error read(const toml::node& node, std::string_view path, std::optional<SubfieldConfig>& out) {
  return read_record(node, path, out, subfield_fields());
}

// A module's table, read by the fields that `Fields()` lists.
template <auto Fields, class Record, class Nested>
Field<Record> record_field(std::string_view key, std::optional<Nested> Record::*member) {
  return {key, key, ConfigValueType::table,
          [member](const toml::node& node, std::string_view path, Record& record, bool& already) {
            already = false;
            return read_record(node, path, record.*member, Fields());
          },
          &list_keys_of<Nested, Fields>};
}

// --- Shared keys ------------------------------------------------------------
//
// Each shared key record lists its keys once, here; a record built on it
// names the list among its own keys, where those keys stand in its order.

template <class Keys, class Value>
struct SharedKey {
  std::string_view key;
  std::optional<Value> Keys::*member;
};

constexpr SharedKey k_style{"style", &StyleKey::style};
constexpr SharedKey k_symbol{"symbol", &SymbolKey::symbol};
constexpr SharedKey k_disabled{"disabled", &DisabledKey::disabled};
constexpr SharedKey k_label{"label", &LabelKey::label};
constexpr SharedKey k_format{"format", &FormatKey::format};
constexpr std::tuple k_thresholds{SharedKey{"warn_threshold", &ThresholdKeys::warn_threshold},
                                  SharedKey{"warn_style", &ThresholdKeys::warn_style},
                                  SharedKey{"critical_threshold", &ThresholdKeys::critical_threshold},
                                  SharedKey{"critical_style", &ThresholdKeys::critical_style}};

template <class Record>
void append(std::vector<Field<Record>>& fields, Field<Record> own) {
  fields.push_back(std::move(own));
}

// A shared key, filled in `Record`, which is built on the key's record.
template <class Record, class Keys, class Value>
void append(std::vector<Field<Record>>& fields, const SharedKey<Keys, Value>& shared) {
  std::optional<Value> Record::*member = shared.member;
  fields.push_back(field(shared.key, member));
}

template <class Record, class... Keys>
void append(std::vector<Field<Record>>& fields, const std::tuple<Keys...>& keys) {
  std::apply([&](const auto&... key) { (append(fields, key), ...); }, keys);
}

// A record's keys in the order given: shared key records and its own fields.
template <class Record, class... Parts>
std::vector<Field<Record>> fields_of(Parts... parts) {
  std::vector<Field<Record>> fields;
  (append(fields, std::move(parts)), ...);
  return fields;
}

// --- Module records -------------------------------------------------------------

const std::vector<Field<SubfieldConfig>>& subfield_fields() {
  using R = SubfieldConfig;
  static const auto fields = fields_of<R>(k_style, k_symbol, k_disabled, k_thresholds, k_format,
                                          field("invert_threshold", &R::invert_threshold));
  return fields;
}

const std::vector<Field<ModelConfig>>& model_fields() {
  using R = ModelConfig;
  static const auto fields = fields_of<R>(k_style, k_symbol, k_disabled, field("label", &R::label), k_format,
                                          field("haiku_style", &R::haiku_style),
                                          field("sonnet_style", &R::sonnet_style), field("opus_style", &R::opus_style));
  return fields;
}

const std::vector<Field<EffortConfig>>& effort_fields() {
  using R = EffortConfig;
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_label, k_format, field("low_style", &R::low_style),
                   field("medium_style", &R::medium_style), field("high_style", &R::high_style),
                   field("xhigh_style", &R::xhigh_style), field("max_style", &R::max_style));
  return fields;
}

const std::vector<Field<VimConfig>>& vim_fields() {
  using R = VimConfig;
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_label, field("normal_style", &R::normal_style),
                   field("insert_style", &R::insert_style), k_format);
  return fields;
}

const std::vector<Field<TextModuleConfig>>& text_module_fields() {
  static const auto fields = fields_of<TextModuleConfig>(k_style, k_symbol, k_disabled, k_label, k_format);
  return fields;
}

const std::vector<Field<CostConfig>>& cost_fields() {
  using R = CostConfig;
  static const auto fields = fields_of<R>(
      k_style, k_symbol, k_disabled, k_label, k_thresholds, k_format, field("currency_symbol", &R::currency_symbol),
      field("conversion_rate", &R::conversion_rate), field("total_cost_usd", &R::total_cost_usd),
      field("total_duration_ms", &R::total_duration_ms),
      field("total_duration", &R::total_duration_ms, "total_duration_ms"),
      field("total_api_duration_ms", &R::total_api_duration_ms),
      field("total_api_duration", &R::total_api_duration_ms, "total_api_duration_ms"),
      field("total_lines_added", &R::total_lines_added), field("total_lines_removed", &R::total_lines_removed));
  return fields;
}

const std::vector<Field<ContextBarConfig>>& context_bar_fields() {
  using R = ContextBarConfig;
  static const auto fields = fields_of<R>(k_style, k_symbol, k_disabled, k_label, k_thresholds,
                                          field("width", &R::width), k_format, field("empty_style", &R::empty_style),
                                          field("filled_char", &R::filled_char), field("empty_char", &R::empty_char));
  return fields;
}

const std::vector<Field<ContextWindowConfig>>& context_window_fields() {
  using R = ContextWindowConfig;
  static const auto fields = fields_of<R>(
      k_style, k_symbol, k_disabled, k_label, k_thresholds, k_format, field("used_percentage", &R::used_percentage),
      field("remaining_percentage", &R::remaining_percentage), field("size", &R::size),
      field("total_input_tokens", &R::total_input_tokens), field("total_output_tokens", &R::total_output_tokens),
      field("current_usage_input_tokens", &R::current_usage_input_tokens),
      field("current_usage_output_tokens", &R::current_usage_output_tokens),
      field("current_usage_cache_creation_input_tokens", &R::current_usage_cache_creation_input_tokens),
      field("current_usage_cache_read_input_tokens", &R::current_usage_cache_read_input_tokens),
      field("used_tokens", &R::used_tokens));
  return fields;
}

const std::vector<Field<UsageLimitsConfig>>& usage_limits_fields() {
  using R = UsageLimitsConfig;
  static const auto fields =
      fields_of<R>(k_disabled, k_style, k_thresholds, field("ttl", &R::ttl), k_format,
                   field("five_hour_format", &R::five_hour_format), field("seven_day_format", &R::seven_day_format),
                   field("separator", &R::separator), field("show_per_model", &R::show_per_model),
                   field("extra_usage_format", &R::extra_usage_format), field("opus_format", &R::opus_format),
                   field("sonnet_format", &R::sonnet_format), field("cowork_format", &R::cowork_format),
                   field("oauth_apps_format", &R::oauth_apps_format));
  return fields;
}

const std::vector<Field<PeakUsageConfig>>& peak_usage_fields() {
  using R = PeakUsageConfig;
  static const auto fields = fields_of<R>(k_disabled, k_symbol, k_style, k_format, field("start_hour", &R::start_hour),
                                          field("end_hour", &R::end_hour));
  return fields;
}

const std::vector<Field<StarshipPromptConfig>>& starship_prompt_fields() {
  static const auto fields = fields_of<StarshipPromptConfig>(k_disabled);
  return fields;
}

const std::vector<Field<AccountConfig>>& account_fields() {
  using R = AccountConfig;
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_format, field("ttl", &R::ttl), field("labels", &R::labels));
  return fields;
}

const std::vector<Field<VexelConfig>>& vexel_fields() {
  using R = VexelConfig;
  static const std::vector<Field<R>> fields{
      field("lines", &R::lines),
      field("format", &R::format),
      record_field<model_fields>("model", &R::model),
      record_field<cost_fields>("cost", &R::cost),
      record_field<context_bar_fields>("context_bar", &R::context_bar),
      record_field<context_window_fields>("context_window", &R::context_window),
      record_field<vim_fields>("vim", &R::vim),
      record_field<text_module_fields>("agent", &R::agent),
      record_field<effort_fields>("effort", &R::effort),
      record_field<text_module_fields>("session", &R::session),
      record_field<text_module_fields>("workspace", &R::workspace),
      record_field<usage_limits_fields>("usage_limits", &R::usage_limits),
      record_field<peak_usage_fields>("peak_usage", &R::peak_usage),
      record_field<starship_prompt_fields>("starship_prompt", &R::starship_prompt),
      record_field<account_fields>("account", &R::account)};
  return fields;
}

}  // namespace

Error config_type_error(const toml::node& node, std::string_view key, std::string_view expected) {
  return type_error(node, key, expected);
}

Error convert_config_table(const toml::table& table, std::string_view path, VexelConfig& config) {
  return convert(table, path, vexel_fields(), config);
}

std::vector<ConfigKey> known_config_keys() {
  std::vector<ConfigKey> keys;
  list_keys_of<VexelConfig, vexel_fields>("", keys);
  return keys;
}

}  // namespace vexel
