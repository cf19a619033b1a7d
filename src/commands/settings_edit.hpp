#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

/// The two changes vexel makes to the text of Claude Code's settings.json.
/// Both take text that holds one JSON object (as `read_settings` accepts it)
/// and keep every number and string of the other members as written.
namespace vexel {

/// `text` with its `statusLine` member running `command`, every other byte
/// as it was: an object there gets its "type" and "command" set (its other
/// members stay), any other value is replaced, and a missing member is added
/// last, laid out like the member before it. Where a key is written twice the
/// last one counts, as for JSON readers. The error text when the result would
/// be longer than `max_bytes`.
tl::expected<std::string, std::string> with_status_line(std::string_view text, std::string_view command,
                                                        std::size_t max_bytes);

/// `text` without `statusLine`, the last member moved into its place, laid out
/// with two spaces per level and a final line feed. A key written twice keeps
/// its first place and its last value, as readers see it. The error text
/// when the result would be longer than `max_bytes`.
tl::expected<std::string, std::string> without_status_line(std::string_view text, std::size_t max_bytes);

}  // namespace vexel
