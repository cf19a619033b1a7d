/*
 * Converts parsed TOML tables into the configuration records and lists every key those records
 * accept. Each record has one field list, built once from Key descriptions that pair a TOML name
 * with a pointer to an optional member, so the same list drives both reading and listing. convert
 * walks a table's entries and matches each one to a field by name. The field's reader then either
 * fills a plain value through the read overloads or recurses into a sub-table with that table's
 * own list. Errors come back as text naming the dotted key path and the source line and column,
 * and the first error stops the walk.
 */
#include "config/config_toml.hpp"

#include <limits>
#include <map>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vexel {
namespace {

using Error = std::optional<std::string>;

// Names a node's TOML type for error texts; any node type not listed falls back to "value".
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

// Strings and integers show their value, so a negative width reads "integer `-5`"; every other
// kind shows only its type name.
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
  // Each read overload sets `out` only when the node has the expected kind and then returns an
  // empty Error; on a mismatch `out` stays as it was. The comma expression assigns first and then
  // yields the empty Error.
  if (auto* s = node.as_string()) return out = s->get(), Error{};
  return type_error(node, key, "a string");
}

Error read(const toml::node& node, std::string_view key, std::optional<bool>& out) {
  if (auto* b = node.as_boolean()) return out = b->get(), Error{};
  return type_error(node, key, "a boolean");
}

Error read(const toml::node& node, std::string_view key, std::optional<double>& out) {
  if (auto* f = node.as_floating_point()) return out = f->get(), Error{};
  // An integer is accepted where a number is expected and widened, so warn_threshold = 80 stores
  // 80.0; the int64 to double conversion loses precision only above 2^53.
  if (auto* i = node.as_integer()) return out = static_cast<double>(i->get()), Error{};
  return type_error(node, key, "a number");
}

// Shared by the u32 and u64 readers. A TOML integer is an int64, so it must first be non-negative
// and is then compared as uint64 against the target's maximum. For u32, 4294967296 fails with
// "invalid value" rather than "invalid type". For u64 every non-negative int64 fits, so only
// negative values fail.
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

// The array is collected into a local vector and assigned only once every item is a string. A
// non-string item is reported at that item's own position, under the array's key.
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

// Every value in the table must be a string; an error names the entry's full path, such as
// account.labels.work. Entries go into a std::map, so they are kept sorted by name.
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

// Only a TOML integer is taken, so a float priority such as 1.5 is a type error and is not
// rounded.
Error read(const toml::node& node, std::string_view key, std::optional<std::int64_t>& out) {
  if (auto* i = node.as_integer()) return out = i->get(), Error{};
  return type_error(node, key, "an integer");
}

// layout.width takes either form, so the variant holds either the string alternative (such as
// "auto") or the integer, whichever the node is.
Error read(const toml::node& node, std::string_view key, std::optional<LayoutWidth>& out) {
  if (auto* s = node.as_string()) return out = s->get(), Error{};
  if (auto* i = node.as_integer()) return out = i->get(), Error{};
  return type_error(node, key, "a string or an integer");
}

// Works like the string-map reader but with integer values; it serves [vexel.layout.priority],
// where an error names layout.priority.<name>.
Error read(const toml::node& node, std::string_view key, std::optional<std::map<std::string, std::int64_t>>& out) {
  auto* table = node.as_table();
  if (table == nullptr) return type_error(node, key, "a table of integers");
  std::map<std::string, std::int64_t> items;
  for (const auto& [name, value] : *table) {
    auto* i = value.as_integer();
    if (i == nullptr) return type_error(value, std::string(key) + "." + std::string(name.str()), "an integer");
    items.emplace(std::string(name.str()), i->get());
  }
  out = std::move(items);
  return {};
}

// --- Records ------------------------------------------------------------------
//
// Each record lists its keys; `convert` walks the table, fills the listed keys
// and skips every other key without looking at it.

template <class Record>
struct Field {
  // The TOML name matched against a table entry. An alternative name gets a Field of its own that
  // shares the same reader and member.
  std::string_view key;
  std::string_view canonical;  ///< the field's first name, for the duplicate-field error
  // The value kind that known_config_keys reports, derived from the member's type by value_type.
  ConfigValueType type;
  /// Fills the field from the value at `path`, unless an earlier key did (`already_set`).
  Error (*read)(const toml::node&, std::string_view path, Record&, bool& already_set);
  /// For a table: appends the keys it holds, below `path`.
  void (*list_keys)(const std::string& path, std::vector<ConfigKey>& keys) = nullptr;
};

// Maps a member's value type to its ConfigValueType at compile time; any type not matched, namely
// a record, counts as a table.
template <class Value>
constexpr ConfigValueType value_type() {
  if constexpr (std::is_same_v<Value, std::string>) return ConfigValueType::text;
  if constexpr (std::is_same_v<Value, bool>) return ConfigValueType::boolean;
  if constexpr (std::is_same_v<Value, double>) return ConfigValueType::number;
  if constexpr (std::is_same_v<Value, std::int64_t>) return ConfigValueType::integer;
  if constexpr (std::is_same_v<Value, LayoutWidth>) return ConfigValueType::width;
  if constexpr (std::is_same_v<Value, std::map<std::string, std::int64_t>>) return ConfigValueType::integer_map;
  if constexpr (std::is_same_v<Value, std::uint32_t>) return ConfigValueType::u32;
  if constexpr (std::is_same_v<Value, std::uint64_t>) return ConfigValueType::u64;
  if constexpr (std::is_same_v<Value, std::vector<std::string>>) return ConfigValueType::text_list;
  if constexpr (std::is_same_v<Value, std::map<std::string, std::string>>) return ConfigValueType::text_map;
  return ConfigValueType::table;
}

// Appends each field's dotted path and then, for a table, the table's own keys below it, so every
// table precedes its keys. With an empty path the top-level names stay bare: "cost", then
// "cost.style". Fields is a function returning the list and is called on each use.
template <class Record, auto Fields>
void list_keys_of(const std::string& path, std::vector<ConfigKey>& keys) {
  for (const Field<Record>& f : Fields()) {
    std::string key_path = path.empty() ? std::string(f.key) : path + "." + std::string(f.key);
    keys.push_back({key_path, f.type});
    if (f.list_keys) f.list_keys(key_path, keys);
  }
}

// Walks the table's entries rather than the field list, so an entry that no field names is skipped
// untouched. The first field whose key equals the entry's name reads it. Fields write into `out`
// as they go, and the first error returns at once.
template <class Record>
Error convert(const toml::table& table, std::string_view path, const std::vector<Field<Record>>& fields, Record& out) {
  for (const auto& [name, node] : table) {
    for (const auto& f : fields) {
      if (f.key != name.str()) continue;
      std::string key_path = path.empty() ? std::string(f.key) : std::string(path) + "." + std::string(f.key);
      bool already_set = false;
      if (Error e = f.read(node, key_path, out, already_set)) return e;
      // In a fresh record this is true when a key and its alternative name both appear. With
      // total_duration and total_duration_ms both in [vexel.cost], whichever entry is met second
      // yields "duplicate field `total_duration_ms`".
      if (already_set) return "duplicate field `" + std::string(f.canonical) + "`" + where(node);
      break;
    }
  }
  return {};
}

// Reads a sub-table into a fresh record and moves it into `out` only when every key converted, so
// a failed sub-table leaves `out` as it was.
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

// Takes a pointer to an optional member apart to give the optional's value type. Owner may be a
// shared key record such as StyleKey, whose member pointers still apply to any record built on it.
template <class Member>
struct MemberOf;

template <class Owner, class Value>
struct MemberOf<std::optional<Value> Owner::*> {
  using type = Value;
};

// Fills `Member`, a value, or with `Fields` a table, of `Record` (or of a record it is built on).
template <auto Member, auto Fields, class Record>
Error read_member(const toml::node& node, std::string_view path, Record& record, bool& already_set) {
  // A member that already holds a value is not read again; the caller turns already_set into the
  // duplicate-field error.
  auto& member = record.*Member;
  already_set = member.has_value();
  if (already_set) return {};
  // Fields is nullptr for a plain value, which picks the read overload matching the member's type;
  // otherwise the value must be a table read with Fields().
  if constexpr (Fields == nullptr) {
    return read(node, path, member);
  } else {
    return read_record(node, path, member, Fields());
  }
}

// A key of a record's list: its name and the member it fills; a table's key
// also names the list of the table's own keys.
template <auto Member, auto Fields = nullptr>
struct Key {
  std::string_view name;
  std::string_view canonical = {};  ///< for an alternative name, the field's first name

  // Builds the field for a given record at the point of use, so one shared key such as k_style
  // serves every record built on its key record. Without an alternative name, canonical is the
  // name itself, and only table keys get list_keys.
  template <class Record>
  Field<Record> field() const {
    using Value = typename MemberOf<decltype(Member)>::type;
    Field<Record> f{name, canonical.empty() ? name : canonical, value_type<Value>(),
                    &read_member<Member, Fields, Record>};
    if constexpr (Fields != nullptr) f.list_keys = &list_keys_of<Value, Fields>;
    return f;
  }
};

// A key for a plain value; `canonical` is given only for an alternative name.
template <auto Member>
constexpr Key<Member> key(std::string_view name, std::string_view canonical = {}) {
  return {name, canonical};
}

// A key for a sub-table, read and listed with the field list Fields.
template <auto Member, auto Fields>
constexpr Key<Member, Fields> module_table(std::string_view name) {
  return {name};
}

// keys_in turns a single key into a one-element tuple and passes a tuple through unchanged, so
// that fields_of can tuple_cat everything into one flat sequence.
template <auto Member, auto Fields>
std::tuple<Key<Member, Fields>> keys_in(const Key<Member, Fields>& key) {
  return {key};
}

template <class... Keys>
const std::tuple<Keys...>& keys_in(const std::tuple<Keys...>& keys) {
  return keys;
}

// A record's fields, one for each key given, in that order; a tuple stands for its keys.
template <class Record, class... Parts>
std::vector<Field<Record>> fields_of(const Parts&... parts) {
  // k_thresholds thus expands into its four keys at its place in the argument list. The given
  // order is kept, and it is also the order that known_config_keys reports.
  return std::apply([](const auto&... keys) { return std::vector<Field<Record>>{keys.template field<Record>()...}; },
                    std::tuple_cat(keys_in(parts)...));
}

// --- Shared keys ------------------------------------------------------------
//
// Each shared key record's keys are named once, here; a record built on it
// names them among its own keys, where they stand in its order.

constexpr auto k_style = key<&StyleKey::style>("style");
constexpr auto k_symbol = key<&SymbolKey::symbol>("symbol");
constexpr auto k_disabled = key<&DisabledKey::disabled>("disabled");
constexpr auto k_label = key<&LabelKey::label>("label");
constexpr auto k_format = key<&FormatKey::format>("format");
constexpr auto k_priority = key<&PriorityKey::priority>("priority");
// The four threshold keys travel together as one tuple, because every record with thresholds takes
// all four.
constexpr std::tuple k_thresholds{key<&ThresholdKeys::warn_threshold>("warn_threshold"),
                                  key<&ThresholdKeys::warn_style>("warn_style"),
                                  key<&ThresholdKeys::critical_threshold>("critical_threshold"),
                                  key<&ThresholdKeys::critical_style>("critical_style")};

// --- Module records -------------------------------------------------------------

const std::vector<Field<SubfieldConfig>>& subfield_fields() {
  using R = SubfieldConfig;
  // Each field list is a function-local static, built once on the first call and returned by
  // reference. These functions also serve as the Fields template argument of table keys.
  static const auto fields = fields_of<R>(k_style, k_symbol, k_disabled, k_thresholds, k_format,
                                          key<&R::invert_threshold>("invert_threshold"), k_priority);
  return fields;
}

// A numeric sub-field's own table.
template <auto Member>
constexpr Key<Member, subfield_fields> subfield(std::string_view name, std::string_view canonical = {}) {
  // Can also carry an alternative name with its canonical name, as the cost duration tables do.
  return {name, canonical};
}

const std::vector<Field<ModelConfig>>& model_fields() {
  using R = ModelConfig;
  // label here is ModelConfig's own boolean member, not k_label, whose member is a string.
  static const auto fields = fields_of<R>(k_style, k_symbol, k_disabled, key<&R::label>("label"), k_format,
                                          key<&R::haiku_style>("haiku_style"), key<&R::sonnet_style>("sonnet_style"),
                                          key<&R::opus_style>("opus_style"), k_priority);
  return fields;
}

const std::vector<Field<EffortConfig>>& effort_fields() {
  using R = EffortConfig;
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_label, k_format, key<&R::low_style>("low_style"),
                   key<&R::medium_style>("medium_style"), key<&R::high_style>("high_style"),
                   key<&R::xhigh_style>("xhigh_style"), key<&R::max_style>("max_style"), k_priority);
  return fields;
}

const std::vector<Field<VimConfig>>& vim_fields() {
  using R = VimConfig;
  static const auto fields = fields_of<R>(k_style, k_symbol, k_disabled, k_label, key<&R::normal_style>("normal_style"),
                                          key<&R::insert_style>("insert_style"), k_format, k_priority);
  return fields;
}

const std::vector<Field<TextModuleConfig>>& text_module_fields() {
  // Serves [vexel.agent], [vexel.session] and [vexel.workspace], which share one record type.
  static const auto fields = fields_of<TextModuleConfig>(k_style, k_symbol, k_disabled, k_label, k_format, k_priority);
  return fields;
}

const std::vector<Field<CostConfig>>& cost_fields() {
  using R = CostConfig;
  // total_duration and total_api_duration are further names for the same members. Each names its
  // _ms field as canonical, so a table holding both forms is rejected as a duplicate. Both names
  // appear in known_config_keys.
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_label, k_thresholds, k_format,
                   key<&R::currency_symbol>("currency_symbol"), key<&R::conversion_rate>("conversion_rate"),
                   subfield<&R::total_cost_usd>("total_cost_usd"), subfield<&R::total_duration_ms>("total_duration_ms"),
                   subfield<&R::total_duration_ms>("total_duration", "total_duration_ms"),
                   subfield<&R::total_api_duration_ms>("total_api_duration_ms"),
                   subfield<&R::total_api_duration_ms>("total_api_duration", "total_api_duration_ms"),
                   subfield<&R::total_lines_added>("total_lines_added"),
                   subfield<&R::total_lines_removed>("total_lines_removed"), k_priority);
  return fields;
}

const std::vector<Field<ContextBarConfig>>& context_bar_fields() {
  using R = ContextBarConfig;
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_label, k_thresholds, key<&R::width>("width"), k_format,
                   key<&R::empty_style>("empty_style"), key<&R::filled_char>("filled_char"),
                   key<&R::empty_char>("empty_char"), k_priority);
  return fields;
}

const std::vector<Field<ContextWindowConfig>>& context_window_fields() {
  using R = ContextWindowConfig;
  static const auto fields = fields_of<R>(
      k_style, k_symbol, k_disabled, k_label, k_thresholds, k_format, subfield<&R::used_percentage>("used_percentage"),
      subfield<&R::remaining_percentage>("remaining_percentage"), subfield<&R::size>("size"),
      subfield<&R::total_input_tokens>("total_input_tokens"), subfield<&R::total_output_tokens>("total_output_tokens"),
      subfield<&R::current_usage_input_tokens>("current_usage_input_tokens"),
      subfield<&R::current_usage_output_tokens>("current_usage_output_tokens"),
      subfield<&R::current_usage_cache_creation_input_tokens>("current_usage_cache_creation_input_tokens"),
      subfield<&R::current_usage_cache_read_input_tokens>("current_usage_cache_read_input_tokens"),
      subfield<&R::used_tokens>("used_tokens"), k_priority);
  return fields;
}

const std::vector<Field<UsageLimitsConfig>>& usage_limits_fields() {
  using R = UsageLimitsConfig;
  // ttl is read as a u64 and stays unset when absent; UsageLimitsConfig::k_default_ttl is not
  // filled in here.
  static const auto fields = fields_of<R>(
      k_disabled, k_style, k_thresholds, key<&R::ttl>("ttl"), k_format, key<&R::five_hour_format>("five_hour_format"),
      key<&R::seven_day_format>("seven_day_format"), key<&R::separator>("separator"),
      key<&R::show_per_model>("show_per_model"), key<&R::extra_usage_format>("extra_usage_format"),
      key<&R::opus_format>("opus_format"), key<&R::sonnet_format>("sonnet_format"),
      key<&R::cowork_format>("cowork_format"), key<&R::oauth_apps_format>("oauth_apps_format"), k_priority);
  return fields;
}

const std::vector<Field<PeakUsageConfig>>& peak_usage_fields() {
  using R = PeakUsageConfig;
  // The hours are read as u32, and only that range is checked here.
  static const auto fields = fields_of<R>(k_disabled, k_symbol, k_style, k_format, key<&R::start_hour>("start_hour"),
                                          key<&R::end_hour>("end_hour"), k_priority);
  return fields;
}

const std::vector<Field<StarshipPromptConfig>>& starship_prompt_fields() {
  // [vexel.starship_prompt] reads only disabled; any other key in it is skipped.
  static const auto fields = fields_of<StarshipPromptConfig>(k_disabled);
  return fields;
}

const std::vector<Field<AccountConfig>>& account_fields() {
  using R = AccountConfig;
  // labels uses the string-map reader, so each of its values must be a string.
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_format, key<&R::ttl>("ttl"), key<&R::labels>("labels"), k_priority);
  return fields;
}

const std::vector<Field<TemplateModuleConfig>>& template_module_fields() {
  // Serves worktree, repo, session_name, thinking and fast_mode.
  static const auto fields = fields_of<TemplateModuleConfig>(k_style, k_symbol, k_disabled, k_format, k_priority);
  return fields;
}

const std::vector<Field<PullRequestConfig>>& pull_request_fields() {
  using R = PullRequestConfig;
  // state_styles uses the string-map reader, keyed by review state.
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_format, key<&R::state_styles>("state_styles"),
                   key<&R::hyperlink>("hyperlink"), k_priority);
  return fields;
}

const std::vector<Field<PromptCacheConfig>>& prompt_cache_fields() {
  using R = PromptCacheConfig;
  static const auto fields =
      fields_of<R>(k_style, k_symbol, k_disabled, k_thresholds, k_format, key<&R::cold_symbol>("cold_symbol"),
                   key<&R::cold_style>("cold_style"), k_priority);
  return fields;
}

const std::vector<Field<LayoutConfig>>& layout_fields() {
  using R = LayoutConfig;
  // priority here is the integer map keyed by token name, unlike the single integer priority of
  // the module records.
  static const auto fields = fields_of<R>(
      key<&R::width>("width"), key<&R::margin>("margin"), key<&R::overflow>("overflow"),
      key<&R::max_lines>("max_lines"), key<&R::private_use_width>("private_use_width"), key<&R::priority>("priority"));
  return fields;
}

const std::vector<Field<SeparatorKeys>>& separator_fields() {
  using R = SeparatorKeys;
  // One list serves both [vexel.sep] itself and each of its named variants.
  static const auto fields = fields_of<R>(key<&R::text>("text"), key<&R::style>("style"),
                                          key<&R::from_neighbours>("from_neighbours"), key<&R::at_edges>("at_edges"));
  return fields;
}

// [vexel.sep]: its own keys, and every sub-table a variant of the same keys.
Error read_separators(const toml::node& node, std::string_view path, VexelConfig& config, bool& already_set) {
  // Repeats read_member's duplicate check, because this reader is written by hand.
  already_set = config.sep.has_value();
  if (already_set) return {};
  auto* table = node.as_table();
  if (table == nullptr) return type_error(node, path, "a table");
  SeparatorConfig separators;
  // The table's own keys are read into the SeparatorKeys base. A sub-table is not among them, so
  // convert skips it, except one named like one of the four keys, which is read as that key and
  // fails its type check.
  if (Error e = convert(*table, path, separator_fields(), static_cast<SeparatorKeys&>(separators))) return e;
  // Every entry that is a table becomes a named variant, read with the same field list. Other
  // entries are ignored here, since convert has already read or skipped them.
  for (const auto& [name, value] : *table) {
    if (!value.is_table()) continue;
    std::optional<SeparatorKeys> variant;
    std::string variant_path = std::string(path) + "." + std::string(name.str());
    if (Error e = read_record(value, variant_path, variant, separator_fields())) return e;
    // read_record has set `variant` at this point, because the value is a table and it was read
    // without error.
    separators.variants.emplace(std::string(name.str()), std::move(*variant));
  }
  config.sep = std::move(separators);
  return {};
}

// Built by hand because sep's reader is not read_member. list_keys gives only the four keys under
// "sep", since variant names are free.
Field<VexelConfig> separators_field() {
  return {"sep", "sep", ConfigValueType::table, &read_separators, &list_keys_of<SeparatorKeys, separator_fields>};
}

const std::vector<Field<VexelConfig>>& vexel_fields() {
  using R = VexelConfig;
  static const auto fields = fields_of<R>(
      key<&R::lines>("lines"), key<&R::format>("format"), module_table<&R::model, model_fields>("model"),
      module_table<&R::cost, cost_fields>("cost"), module_table<&R::context_bar, context_bar_fields>("context_bar"),
      module_table<&R::context_window, context_window_fields>("context_window"),
      module_table<&R::vim, vim_fields>("vim"), module_table<&R::agent, text_module_fields>("agent"),
      module_table<&R::effort, effort_fields>("effort"), module_table<&R::session, text_module_fields>("session"),
      module_table<&R::workspace, text_module_fields>("workspace"),
      module_table<&R::usage_limits, usage_limits_fields>("usage_limits"),
      module_table<&R::peak_usage, peak_usage_fields>("peak_usage"),
      module_table<&R::starship_prompt, starship_prompt_fields>("starship_prompt"),
      module_table<&R::account, account_fields>("account"), module_table<&R::pr, pull_request_fields>("pr"),
      module_table<&R::worktree, template_module_fields>("worktree"),
      module_table<&R::repo, template_module_fields>("repo"),
      module_table<&R::session_name, template_module_fields>("session_name"),
      module_table<&R::prompt_cache, prompt_cache_fields>("prompt_cache"),
      module_table<&R::thinking, template_module_fields>("thinking"),
      module_table<&R::fast_mode, template_module_fields>("fast_mode"),
      module_table<&R::layout, layout_fields>("layout"));
  // sep is appended after the generated list, so it comes last both in matching and in
  // known_config_keys. The list is copied once into this second static.
  static const auto with_separators = [] {
    auto all = fields;
    all.push_back(separators_field());
    return all;
  }();
  return with_separators;
}

}  // namespace

// Exposes type_error to other files so that their errors read the same way.
Error config_type_error(const toml::node& node, std::string_view key, std::string_view expected) {
  return type_error(node, key, expected);
}

// Fills `config` in place from the entries of the given table; `path` prefixes every key named in
// errors.
Error convert_config_table(const toml::table& table, std::string_view path, VexelConfig& config) {
  return convert(table, path, vexel_fields(), config);
}

// Starts from an empty path, so top-level keys carry no prefix. Tables come before their keys,
// with alternative names and sep included.
std::vector<ConfigKey> known_config_keys() {
  std::vector<ConfigKey> keys;
  list_keys_of<VexelConfig, vexel_fields>("", keys);
  return keys;
}

}  // namespace vexel
