// Strict, typed reading of the session document: the document is read
// through the JSON library's event interface straight into the records, with
// no intermediate tree, every member's type checked where it stands, known
// keys given twice rejected and unknown members skipped whatever they hold.
// Lenient members (and everything inside a lenient record) are the exception:
// a value that does not fit is skipped and logged with its dotted path.
#include "session/session_json.hpp"

#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

#include "log.hpp"
#include "session/context.hpp"
#include "text/strict_json.hpp"

namespace vexel {
namespace {

using json = nlohmann::json;

// Frame is declared ahead because OpenRecord returns one. A Slot says where a member's value goes.
// It is either a pointer to the optional field that a scalar or a list of texts is written into,
// or an OpenRecord that creates the nested record and returns the frame reading its keys. A value
// event stores only into the alternative that matches its kind.
struct Frame;
using OpenRecord = std::function<Frame()>;
using TextList = std::optional<std::vector<std::string>>;
using Slot = std::variant<std::optional<std::string>*, std::optional<bool>*, std::optional<double>*,
                          std::optional<std::uint64_t>*, std::optional<std::int64_t>*, TextList*, OpenRecord>;

// Whether a member that does not fit rejects the document or is only absent.
enum class Leniency { strict, lenient };

// Made by a frame's bind for one matched key and held in SessionReader::m_pending until the next
// value event takes it, so every value is stored through the binding of the key just before it.
struct Binding {
  // Bit `index` of Frame::seen marks the key as read, so a record can have at most 32 keys;
  // Context, the largest here, has 20.
  int index;  ///< position of the key in its record, for the duplicate check
  std::string_view key;
  Slot slot;
  std::string_view expected;  ///< what the member must hold, for error texts
  Leniency leniency = Leniency::strict;
  // Filled by SessionReader::key only for lenient members and record members; it stays empty for
  // strict scalars.
  std::string path;  ///< dotted, from the top level, for diagnostics
};

// One per open record, kept on SessionReader's stack; a new object gets a new frame, so seen
// starts at zero for each record value.
struct Frame {
  // Returns nullopt for a key the record does not know, which makes the reader skip that key's
  // value.
  std::function<std::optional<Binding>(std::string_view)> bind;
  std::uint32_t seen = 0;
  Leniency leniency = Leniency::strict;  ///< lenient: every member is
  // Dotted path of the record itself, empty for the top-level Context; member paths are built from
  // it.
  std::string path = {};
};

// Declared ahead because open() and the frames of records that hold other records name frames
// defined further down, such as Workspace naming Repository.
Frame frame_for(Model& r);
Frame frame_for(Workspace& r);
Frame frame_for(OutputStyle& r);
Frame frame_for(Cost& r);
Frame frame_for(CurrentUsage& r);
Frame frame_for(ContextWindow& r);
Frame frame_for(Vim& r);
Frame frame_for(Agent& r);
Frame frame_for(Effort& r);
Frame frame_for(RateLimitPeriod& r);
Frame frame_for(RateLimits& r);
Frame frame_for(Repository& r);
Frame frame_for(PullRequest& r);
Frame frame_for(Worktree& r);
Frame frame_for(Thinking& r);
Frame frame_for(PromptCache& r);
Frame frame_for(Context& r);

template <class Record>
OpenRecord open(std::optional<Record>& target) {
  // The record is created only when its object opens, so a null or skipped value leaves the member
  // absent; emplace replaces any earlier value with a default record. The returned frame's
  // closures point into target, which must outlive the read.
  return [&target] { return frame_for(target.emplace()); };
}

// One entry per known key: its name, where its value goes, and what it must be.
struct Key {
  std::string_view name;
  // A function, so the pointer into the record is made only when this key is matched.
  std::function<Slot()> slot;
  std::string_view expected;
  Leniency leniency = Leniency::strict;
};

Frame make_frame(std::vector<Key> keys) {
  // Lookup is a linear search through the keys, and a key's index is its position in the list; the
  // binding's path is left empty for SessionReader::key to fill.
  return Frame{[keys = std::move(keys)](std::string_view name) -> std::optional<Binding> {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].name == name)
        return Binding{static_cast<int>(i), keys[i].name, keys[i].slot(), keys[i].expected, keys[i].leniency, {}};
    }
    return std::nullopt;
  }};
}

constexpr Leniency k_lenient = Leniency::lenient;

// Texts that follow "expected" in error messages, e.g. "invalid type: string \"x\", expected u64".
constexpr std::string_view k_string = "a string";
constexpr std::string_view k_bool = "a boolean";
constexpr std::string_view k_f64 = "f64";
constexpr std::string_view k_u64 = "u64";
constexpr std::string_view k_i64 = "i64";

Frame frame_for(Model& r) {
  return make_frame({{"id", [&] { return Slot{&r.id}; }, k_string},
                     {"display_name", [&] { return Slot{&r.display_name}; }, k_string}});
}
Frame frame_for(Workspace& r) {
  // added_dirs, git_worktree and repo are lenient: a wrong value there is logged and left absent,
  // while a wrong current_dir still rejects the document.
  return make_frame({{"current_dir", [&] { return Slot{&r.current_dir}; }, k_string},
                     {"project_dir", [&] { return Slot{&r.project_dir}; }, k_string},
                     {"added_dirs", [&] { return Slot{&r.added_dirs}; }, "a sequence of strings", k_lenient},
                     {"git_worktree", [&] { return Slot{&r.git_worktree}; }, k_string, k_lenient},
                     {"repo", [&] { return Slot{open(r.repo)}; }, "struct Repository", k_lenient}});
}
Frame frame_for(OutputStyle& r) {
  return make_frame({{"name", [&] { return Slot{&r.name}; }, k_string}});
}
Frame frame_for(Cost& r) {
  return make_frame({{"total_cost_usd", [&] { return Slot{&r.total_cost_usd}; }, k_f64},
                     {"total_duration_ms", [&] { return Slot{&r.total_duration_ms}; }, k_u64},
                     {"total_api_duration_ms", [&] { return Slot{&r.total_api_duration_ms}; }, k_u64},
                     {"total_lines_added", [&] { return Slot{&r.total_lines_added}; }, k_i64},
                     {"total_lines_removed", [&] { return Slot{&r.total_lines_removed}; }, k_i64}});
}
Frame frame_for(CurrentUsage& r) {
  return make_frame({{"input_tokens", [&] { return Slot{&r.input_tokens}; }, k_u64},
                     {"output_tokens", [&] { return Slot{&r.output_tokens}; }, k_u64},
                     {"cache_creation_input_tokens", [&] { return Slot{&r.cache_creation_input_tokens}; }, k_u64},
                     {"cache_read_input_tokens", [&] { return Slot{&r.cache_read_input_tokens}; }, k_u64}});
}
Frame frame_for(ContextWindow& r) {
  // current_usage is strict, so a wrong type anywhere inside it rejects the whole document.
  return make_frame({{"total_input_tokens", [&] { return Slot{&r.total_input_tokens}; }, k_u64},
                     {"total_output_tokens", [&] { return Slot{&r.total_output_tokens}; }, k_u64},
                     {"context_window_size", [&] { return Slot{&r.context_window_size}; }, k_u64},
                     {"used_percentage", [&] { return Slot{&r.used_percentage}; }, k_f64},
                     {"remaining_percentage", [&] { return Slot{&r.remaining_percentage}; }, k_f64},
                     {"current_usage", [&] { return Slot{open(r.current_usage)}; }, "struct CurrentUsage"}});
}
Frame frame_for(Vim& r) {
  return make_frame({{"mode", [&] { return Slot{&r.mode}; }, k_string}});
}
Frame frame_for(Agent& r) {
  return make_frame({{"name", [&] { return Slot{&r.name}; }, k_string}});
}
Frame frame_for(Effort& r) {
  return make_frame({{"level", [&] { return Slot{&r.level}; }, k_string}});
}
Frame frame_for(RateLimitPeriod& r) {
  // resets_at is u64: a negative value fails with "invalid value", not "invalid type".
  return make_frame({{"used_percentage", [&] { return Slot{&r.used_percentage}; }, k_f64},
                     {"resets_at", [&] { return Slot{&r.resets_at}; }, k_u64}});
}
Frame frame_for(RateLimits& r) {
  return make_frame({{"five_hour", [&] { return Slot{open(r.five_hour)}; }, "struct RateLimitPeriod"},
                     {"seven_day", [&] { return Slot{open(r.seven_day)}; }, "struct RateLimitPeriod"}});
}
// The lenient records: their frames are lenient as a whole, whatever their keys say.
Frame frame_for(Repository& r) {
  return make_frame({{"host", [&] { return Slot{&r.host}; }, k_string},
                     {"owner", [&] { return Slot{&r.owner}; }, k_string},
                     {"name", [&] { return Slot{&r.name}; }, k_string}});
}
Frame frame_for(PullRequest& r) {
  return make_frame({{"number", [&] { return Slot{&r.number}; }, k_u64},
                     {"url", [&] { return Slot{&r.url}; }, k_string},
                     {"review_state", [&] { return Slot{&r.review_state}; }, k_string}});
}
Frame frame_for(Worktree& r) {
  return make_frame({{"name", [&] { return Slot{&r.name}; }, k_string},
                     {"path", [&] { return Slot{&r.path}; }, k_string},
                     {"branch", [&] { return Slot{&r.branch}; }, k_string},
                     {"original_cwd", [&] { return Slot{&r.original_cwd}; }, k_string},
                     {"original_branch", [&] { return Slot{&r.original_branch}; }, k_string}});
}
Frame frame_for(Thinking& r) {
  return make_frame({{"enabled", [&] { return Slot{&r.enabled}; }, k_bool}});
}
Frame frame_for(PromptCache& r) {
  return make_frame({{"warm", [&] { return Slot{&r.warm}; }, k_bool},
                     {"ttl", [&] { return Slot{&r.ttl}; }, k_string},
                     {"expires_at", [&] { return Slot{&r.expires_at}; }, k_u64}});
}
Frame frame_for(Context& r) {
  // The top-level record, whose frame is pushed by the document's first object. The members from
  // session_name on are lenient, and pr, worktree, thinking and prompt_cache pass that leniency to
  // every member inside them.
  return make_frame({{"cwd", [&] { return Slot{&r.cwd}; }, k_string},
                     {"session_id", [&] { return Slot{&r.session_id}; }, k_string},
                     {"transcript_path", [&] { return Slot{&r.transcript_path}; }, k_string},
                     {"version", [&] { return Slot{&r.version}; }, k_string},
                     {"exceeds_200k_tokens", [&] { return Slot{&r.exceeds_200k_tokens}; }, k_bool},
                     {"model", [&] { return Slot{open(r.model)}; }, "struct Model"},
                     {"workspace", [&] { return Slot{open(r.workspace)}; }, "struct Workspace"},
                     {"output_style", [&] { return Slot{open(r.output_style)}; }, "struct OutputStyle"},
                     {"cost", [&] { return Slot{open(r.cost)}; }, "struct Cost"},
                     {"context_window", [&] { return Slot{open(r.context_window)}; }, "struct ContextWindow"},
                     {"vim", [&] { return Slot{open(r.vim)}; }, "struct Vim"},
                     {"agent", [&] { return Slot{open(r.agent)}; }, "struct Agent"},
                     {"effort", [&] { return Slot{open(r.effort)}; }, "struct Effort"},
                     {"rate_limits", [&] { return Slot{open(r.rate_limits)}; }, "struct RateLimits"},
                     {"session_name", [&] { return Slot{&r.session_name}; }, k_string, k_lenient},
                     {"pr", [&] { return Slot{open(r.pr)}; }, "struct PullRequest", k_lenient},
                     {"worktree", [&] { return Slot{open(r.worktree)}; }, "struct Worktree", k_lenient},
                     {"thinking", [&] { return Slot{open(r.thinking)}; }, "struct Thinking", k_lenient},
                     {"fast_mode", [&] { return Slot{&r.fast_mode}; }, k_bool, k_lenient},
                     {"prompt_cache", [&] { return Slot{open(r.prompt_cache)}; }, "struct PromptCache", k_lenient}});
}

// Reports how far the JSON reader has read, so errors can name a line and column.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // consumed is shared through a pointer because the parser copies the iterator; every copy writes
  // the same counter, which SessionReader reads when an error needs a position.
  CountingIterator(const char* p, const char* base, std::size_t* consumed)
      : m_p(p), m_base(base), m_consumed(consumed) {}
  reference operator*() const { return *m_p; }
  CountingIterator& operator++() {
    // After each step the counter holds the offset of the next character to read, e.g. 3 after the
    // third character.
    ++m_p;
    *m_consumed = static_cast<std::size_t>(m_p - m_base);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  // Only the position is compared, so the iterator made at the end of the text ends the read
  // whatever counter it points to.
  bool operator==(const CountingIterator& other) const { return m_p == other.m_p; }

 private:
  const char* m_p;
  const char* m_base;
  std::size_t* m_consumed;
};

// Receives the library's events in document order and writes them into the Context. m_frames holds
// one frame per open record, m_pending the binding of the last key, and m_skip_next and
// m_skip_depth mark values being ignored. A handler returning false stops the parse, and m_error
// then holds the message.
class SessionReader : public nlohmann::json_sax<json> {
 public:
  // consumed refers to the counter the CountingIterators advance, so it holds how far the text has
  // been read.
  SessionReader(Context& context, std::string_view text, const std::size_t& consumed)
      : m_context(context), m_text(text), m_consumed(consumed) {}

  const std::string& error() const { return m_error; }

  bool null() override {
    // A skipped null is dropped; inside a list of texts it makes the whole list absent; as the
    // whole document it is rejected.
    if (m_skip_depth > 0 || take_skip()) return true;
    if (m_list) return drop_list("null", 0);
    if (m_frames.empty()) return type_error("null", "struct Context");
    // Even a strict member accepts null, and its seen bit stays set, so a second value for the
    // same key is still a duplicate.
    take_pending();
    return true;  // null is an absent member
  }

  // The text that shows a value in an error is made only for an error: a
  // skipped member may be huge, and most values are stored without one.
  bool boolean(bool value) override {
    return scalar([&] { return std::string(value ? "boolean `true`" : "boolean `false`"); },
                  [&](const Slot& slot) {
                    if (auto* target = std::get_if<std::optional<bool>*>(&slot)) {
                      **target = value;
                      return true;
                    }
                    return false;
                  });
  }

  bool number_integer(number_integer_t value) override {
    return scalar([&] { return "integer `" + std::to_string(value) + "`"; },
                  [&](const Slot& slot) {
                    // The cast to unsigned is read only for a non-negative value, so a negative
                    // number never reaches a u64 field.
                    return store_integer(slot, value < 0 ? Sign::negative : Sign::non_negative,
                                         static_cast<std::uint64_t>(value), value);
                  });
  }

  bool number_unsigned(number_unsigned_t value) override {
    return scalar([&] { return "integer `" + std::to_string(value) + "`"; },
                  [&](const Slot& slot) {
                    // The signed copy is used only after store_integer has checked that the value
                    // is at most INT64_MAX.
                    return store_integer(slot, Sign::non_negative, value, static_cast<std::int64_t>(value));
                  });
  }

  bool number_float(number_float_t value, const string_t& raw) override {
    bool integral = raw.find_first_of(".eE") == std::string::npos;  // an integer too large for 64 bits
    return scalar([&] { return (integral ? "integer `" : "floating point `") + raw + "`"; },
                  [&](const Slot& slot) {
                    if (auto* target = std::get_if<std::optional<double>*>(&slot)) {
                      **target = value;
                      return true;
                    }
                    // The library reports an integer that fits no 64-bit type as a float; such a
                    // number, e.g. 18446744073709551616, is stored into an f64 member, but for an
                    // integer member it is out of range rather than of the wrong type.
                    if (integral && (std::holds_alternative<std::optional<std::uint64_t>*>(slot) ||
                                     std::holds_alternative<std::optional<std::int64_t>*>(slot)))
                      m_out_of_range = true;
                    return false;
                  });
  }

  bool string(string_t& value) override {
    return scalar([&] { return "string " + json(value).dump(); },
                  [&](const Slot& slot) {
                    // value is moved only when it is stored, so shown can still print it after a
                    // failed store.
                    if (auto* target = std::get_if<std::optional<std::string>*>(&slot)) {
                      **target = std::move(value);
                      return true;
                    }
                    return false;
                  });
  }

  bool binary(binary_t&) override { return fail("invalid type: byte array"); }

  bool start_object(std::size_t) override {
    // A container inside a skipped value raises the depth, so its keys and values are ignored
    // until the matching end event lowers it again.
    if (m_skip_depth > 0 || take_skip()) {
      ++m_skip_depth;
      return true;
    }
    // A map inside a list of texts: the list becomes absent, and depth 2 skips this map and then
    // the rest of the list.
    if (m_list) return drop_list("map", 1);
    // The first object of the document is the Context.
    if (m_frames.empty()) {
      m_frames.push_back(frame_for(m_context));
      return true;
    }
    Binding binding = take_pending();
    if (auto* open_record = std::get_if<OpenRecord>(&binding.slot)) {
      Frame frame = (*open_record)();
      // The nested frame inherits the binding's leniency, which key() has already made lenient
      // inside a lenient frame.
      frame.leniency = binding.leniency;
      frame.path = std::move(binding.path);
      m_frames.push_back(std::move(frame));
      return true;
    }
    // A map given to a lenient scalar or list member is logged and skipped whole.
    if (binding.leniency == Leniency::lenient) return skip_container(binding, "map");
    return type_error("map", binding.expected);
  }

  bool end_object() override {
    if (m_skip_depth > 0) {
      --m_skip_depth;
      return true;
    }
    // Outside a skip, each object end closes the record opened by its start, and the Context frame
    // is popped last.
    m_frames.pop_back();
    return true;
  }

  bool start_array(std::size_t) override {
    if (m_skip_depth > 0 || take_skip()) {
      ++m_skip_depth;
      return true;
    }
    if (m_list) return drop_list("sequence", 1);
    // Arrays hold no records; only a list-of-texts member accepts one, and a top-level array is
    // rejected.
    if (m_frames.empty()) return type_error("sequence", "struct Context");
    Binding binding = take_pending();
    if (auto* list = std::get_if<TextList*>(&binding.slot)) {
      (*list)->emplace();
      // The list becomes present and empty before its elements arrive, so [] yields an empty list
      // rather than an absent one.
      m_list = *list;
      m_list_path = std::move(binding.path);
      return true;
    }
    if (binding.leniency == Leniency::lenient) return skip_container(binding, "sequence");
    return type_error("sequence", binding.expected);
  }

  bool end_array() override {
    if (m_skip_depth > 0) {
      --m_skip_depth;
      return true;
    }
    m_list = nullptr;  // the end of a list of texts, read whole
    return true;
  }

  bool key(string_t& name) override {
    if (m_skip_depth > 0) return true;
    Frame& frame = m_frames.back();
    std::optional<Binding> binding = frame.bind(name);
    if (!binding) {
      // An unknown key: its value, scalar or container, is skipped whatever it holds.
      m_skip_next = true;
      return true;
    }
    if (frame.leniency == Leniency::lenient) binding->leniency = Leniency::lenient;
    // Paths serve only the diagnostics of lenient members, and the records
    // that may hold one: a scalar read strictly costs no string on this path.
    if (binding->leniency == Leniency::lenient || std::holds_alternative<OpenRecord>(binding->slot))
      binding->path = frame.path.empty() ? std::string(binding->key) : frame.path + "." + std::string(binding->key);
    // E.g. cost is index 8 in Context, so its bit is 256.
    std::uint32_t bit = 1u << binding->index;
    // A second occurrence in the same record: strict members reject the document, lenient ones
    // keep the first value and skip this one.
    if (frame.seen & bit) {
      if (binding->leniency == Leniency::strict) return fail("duplicate field `" + std::string(binding->key) + "`");
      ignore(binding->path, "duplicate field, the first value is kept");
      m_skip_next = true;
      return true;
    }
    frame.seen |= bit;
    // The binding waits here for the value that follows the key.
    m_pending = std::move(binding);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    // The library's text reads "[json.exception.parse_error.101] parse error at line 1, column 2: ...".
    std::string_view what = ex.what();
    if (auto bracket = what.find("] "); bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
    // Only its syntax errors (ids below 200) carry a position; add ours to the others, such as a number overflow.
    if (ex.id >= 200) return fail(std::string(what));
    // For a syntax error the library's message already names a position, so m_error is built from
    // it without fail()'s line and column.
    m_error = whole_characters(std::string(what), m_text, position);
    return false;
  }

 private:
  bool take_skip() {
    // Reading the flag clears it, so only the one value after an unknown or duplicate key is
    // skipped; a container value goes on being skipped through m_skip_depth.
    bool skip = m_skip_next;
    m_skip_next = false;
    return skip;
  }

  Binding take_pending() {
    // Expects a binding: inside a record every value follows a key, and key() either binds it or
    // sets m_skip_next, which the handlers check first.
    Binding binding = std::move(*m_pending);
    m_pending.reset();
    return binding;
  }

  template <class Shown, class Store>
  bool scalar(Shown shown, Store store) {
    if (m_skip_depth > 0 || take_skip()) return true;
    // Inside a list of texts each element is stored through m_list_element as a string slot, so
    // only strings pass; e.g. ["a", 1] appends "a", then 1 makes the whole list absent.
    if (m_list) {
      std::optional<std::string>* element = &m_list_element;
      if (store(Slot{element})) {
        (*m_list)->push_back(std::move(*m_list_element));
        m_list_element.reset();
        return true;
      }
      return drop_list(shown(), 0);
    }
    // A scalar as the whole document, e.g. 5, fails with "invalid type: integer `5`, expected
    // struct Context".
    if (m_frames.empty()) return type_error(shown(), "struct Context");
    Binding binding = take_pending();
    if (store(binding.slot)) return true;
    // m_out_of_range, set by a failed store, switches the wording: "resets_at": -1 gives "invalid
    // value: integer `-1`, expected u64".
    std::string problem = (m_out_of_range ? "invalid value: " : "invalid type: ") + shown() + ", expected " +
                          std::string(binding.expected);
    if (binding.leniency == Leniency::lenient) {
      // Cleared so that the next lenient failure is not reported as out of range; on the strict
      // path the parse stops anyway.
      m_out_of_range = false;
      ignore(binding.path, problem);
      return true;
    }
    return fail(problem);
  }

  // A lenient member that holds the wrong kind of container: skipped whole.
  bool skip_container(const Binding& binding, std::string_view shown) {
    ignore(binding.path, "invalid type: " + std::string(shown) + ", expected " + std::string(binding.expected));
    // Depth 1 covers the container just opened; its own end event returns the depth to 0.
    m_skip_depth = 1;
    return true;
  }

  // A list of texts with an element of another kind is absent as a whole; the
  // rest of it, and the element when it is a container (`opened` 1), is skipped.
  bool drop_list(std::string_view shown, int opened) {
    m_list->reset();
    m_list = nullptr;
    ignore(m_list_path, "invalid type: " + std::string(shown) + " in the list, expected a string");
    // Depth 1 skips to the list's own end, and opened adds a level for a container element. E.g.
    // ["a", null, "b"]: null gives depth 1, "b" is skipped, and the list's end brings the depth
    // back to 0.
    m_skip_depth = 1 + opened;
    return true;
  }

  static void ignore(std::string_view path, std::string_view problem) {
    // Logged at debug level only; the parse goes on with the member absent.
    log::debug("vexel::session", "session: ignoring " + std::string(path) + ": " + std::string(problem));
  }

  // Which of an integer's two readings holds its value: the signed one for a negative number.
  enum class Sign { non_negative, negative };

  bool store_integer(const Slot& slot, Sign sign, std::uint64_t as_unsigned, std::int64_t as_signed) {
    const bool negative = sign == Sign::negative;
    // An f64 member takes any integer, exactly up to 2^53 and rounded above that.
    if (auto* target = std::get_if<std::optional<double>*>(&slot)) {
      **target = negative ? static_cast<double>(as_signed) : static_cast<double>(as_unsigned);
      return true;
    }
    if (auto* target = std::get_if<std::optional<std::uint64_t>*>(&slot)) {
      // A negative value for a u64 member is out of range.
      if (negative) return m_out_of_range = true, false;
      **target = as_unsigned;
      return true;
    }
    if (auto* target = std::get_if<std::optional<std::int64_t>*>(&slot)) {
      // Above INT64_MAX, e.g. 9223372036854775808, the value is out of range for an i64 member.
      if (!negative && as_unsigned > static_cast<std::uint64_t>(INT64_MAX)) return m_out_of_range = true, false;
      **target = as_signed;
      return true;
    }
    // Other slots (string, boolean, list, record) are a type mismatch, with m_out_of_range left
    // unset.
    return false;
  }

  bool type_error(std::string_view shown, std::string_view expected) {
    return fail("invalid type: " + std::string(shown) + ", expected " + std::string(expected));
  }

  bool fail(const std::string& message) {
    // The reader looks one character past a number; point at the value itself.
    std::size_t end = std::min(m_consumed, m_text.size());
    // Trailing white space, commas and closing brackets are stepped back over, so the position
    // lands on the last character of the offending value. E.g. if {"cost": 5} has been read past
    // its brace, the brace is dropped and column 10 is the 5.
    while (end > 0 &&
           (m_text[end - 1] == ' ' || m_text[end - 1] == '\n' || m_text[end - 1] == '\r' || m_text[end - 1] == '\t' ||
            m_text[end - 1] == ',' || m_text[end - 1] == '}' || m_text[end - 1] == ']'))
      --end;
    // Lines count from 1. The column counts bytes since the last newline, so it is 1-based for the
    // character at end - 1, and a multi-byte character counts once for each of its bytes.
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < end; ++i) {
      if (m_text[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    m_error = message + " at line " + std::to_string(line) + " column " + std::to_string(column);
    return false;
  }

  Context& m_context;
  std::string_view m_text;
  // Owned by parse_session and written by its iterators.
  const std::size_t& m_consumed;
  std::vector<Frame> m_frames;
  // Set by key() and taken by the next value event.
  std::optional<Binding> m_pending;
  // Skips only the next value; set for unknown keys and lenient duplicates.
  bool m_skip_next = false;
  // Number of open containers being skipped; while above 0, every event is ignored except the end
  // events that count it down.
  int m_skip_depth = 0;
  // Set when a store fails because a number is out of range for its member, not of the wrong kind.
  bool m_out_of_range = false;
  TextList* m_list = nullptr;  ///< the list of texts being read, if any
  // Path of the open list, for the message if an element does not fit.
  std::string m_list_path;
  // Scratch slot that each list element is stored into before it is appended.
  std::optional<std::string> m_list_element;
  std::string m_error;
};

}  // namespace

tl::expected<Context, std::string> parse_session(std::string_view text) {
  // The reader would skip a byte-order mark silently; it is not white space.
  if (text.starts_with("\xEF\xBB\xBF"))
    return tl::unexpected(std::string("unexpected byte order mark at line 1 column 1"));
  // The reader is built before the iterators, and both iterators write the same counter, so any
  // handler can turn the read position into a line and column. The Context is returned only when
  // the whole parse succeeds.
  Context context;
  std::size_t consumed = 0;
  SessionReader reader(context, text, consumed);
  CountingIterator first(text.data(), text.data(), &consumed);
  CountingIterator last(text.data() + text.size(), text.data(), &consumed);
  if (!json::sax_parse(first, last, &reader)) return tl::unexpected(reader.error());
  return context;
}

}  // namespace vexel
