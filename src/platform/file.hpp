#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace vexel::platform {

/// What a file-system entry is.
enum class EntryType {
  regular,
  folder,
  other,  ///< a device, a FIFO, a socket
};

/// Metadata of a file-system entry, links followed.
struct FileInfo {
  std::optional<std::chrono::system_clock::time_point> modified;
  EntryType type = EntryType::regular;
};

/// Metadata of `path` (links followed), or the operating system's error text.
tl::expected<FileInfo, std::string> file_info(const std::filesystem::path& path);

/// Whether an entry exists at `path` (links followed). Takes the path's text,
/// the one a `std::filesystem::path` would be made from: making that object
/// parses every component, which a caller probing each parent of a deep folder
/// would pay on every call.
bool entry_exists(const std::string& path);

/// The whole content of the regular file `path` (links followed), or an error
/// text: the operating system's, "not a regular file" for anything else (a
/// FIFO, a device, a folder), or "larger than {max_bytes} bytes". Opening never
/// blocks, so a FIFO planted at the name cannot hang a render, and no more
/// than `max_bytes` + 1 bytes are ever read, so a file that grows (or a link
/// to an endless device) cannot exhaust memory.
/// Plain read(2) rather than fstream: iostreams initialise locales, which costs
/// every run a measurable slice of its start-up time.
tl::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes);

/// Creates or truncates `path` and writes `content`; the error text on failure.
tl::expected<void, std::string> write_file(const std::filesystem::path& path, std::string_view content);

enum class LinkAtPath {
  replace,  ///< a symbolic link at `path` is replaced by the new file (files in shared folders)
  follow,   ///< the file a link at `path` points to is replaced (the user's own files)
};
enum class Durability {
  none,  ///< a cache: losing it to a power cut costs one refetch
  sync,  ///< the user's settings: on disk before the old content goes
};

/// Replaces the content of `path` as one step: the new content is written to
/// a new file with an unguessable name in the same folder (created
/// exclusively, never through a link), which then takes the name of `path`.
/// A reader sees the old content or the new, never a mixture; on any failure,
/// a full disk or a kill included, `path` keeps its old content. A replaced
/// file keeps its permissions (a new one gets 0644 less the umask). Only a
/// regular file is ever replaced: a folder, a device, a FIFO or a socket at
/// the name (or at the end of the link) is refused with "not a regular file".
/// The error text on failure; the temporary file is gone either way.
tl::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view content,
                                             LinkAtPath link = LinkAtPath::replace,
                                             Durability durability = Durability::none);

/// Puts the program `content` at `path` as one step, as `replace_file` does:
/// it is written to a new file beside `path` (created exclusively, never
/// through a link; executable on POSIX), which then takes the name of `path`.
/// A program already there is replaced even while it runs (Windows, which
/// will not replace a running program's file, moves that out of the way as
/// `remove_program` does); a link there is replaced itself, never followed.
/// The error text on failure; the temporary file is gone either way.
tl::expected<void, std::string> install_program(const std::filesystem::path& path, std::string_view content);

/// What `replace_file` appends to the name of the file it replaces to name its
/// temporary file: ".tmp-{process id}-{random_name_part}". The id tells
/// whether the writer still runs.
std::string temporary_suffix();

/// Deletes what a `replace_file` of `path` killed half-way left beside it (a
/// link at `path` is followed, as `LinkAtPath::follow` does): regular files
/// named `path` + `temporary_suffix()` whose process no longer runs, and any
/// such file, or one of the older form ".tmp-{random_name_part}", untouched
/// for `k_stale_temporary_age` (no writer takes that long; a process id may
/// have been reused since). Failures are ignored: only clutter stays.
void remove_stale_temporaries(const std::filesystem::path& path);

inline constexpr std::chrono::minutes k_stale_temporary_age{10};

/// Deletes the entry `path` as a file: a symbolic link is removed itself, never
/// its target, and a folder is refused. The error text on failure.
tl::expected<void, std::string> remove_file(const std::filesystem::path& path);

/// Deletes the program file `path` as `remove_file` does, also while it runs,
/// this very program included. Windows refuses to delete the file of a
/// running program but lets it be renamed: a file (never a folder) is moved
/// out of the way, into the temporary folder (beside itself when that is on
/// another volume), and deleted there where Windows allows it. Success means `path` no longer
/// names the program; the error text otherwise.
tl::expected<void, std::string> remove_program(const std::filesystem::path& path);

/// True when `path` itself is a folder, not a link to one (on Windows neither
/// a symbolic link nor a junction).
bool is_plain_folder(const std::filesystem::path& path);

/// Deletes `path` and, when it is a folder, everything in it. A link met
/// anywhere, `path` included, is removed itself and never followed (on
/// Windows every reparse point that leads elsewhere: symbolic links and
/// junctions). The walk goes on past a failure; the error text of the first.
tl::expected<void, std::string> remove_tree(const std::filesystem::path& path);

/// Creates `path`, which must not exist yet (not even as a link), readable by
/// the owner only (on Windows: an access list naming the user alone), and
/// writes `content`; the error text on failure. For files in shared folders,
/// where an existing entry may belong to someone else.
tl::expected<void, std::string> create_new_file(const std::filesystem::path& path, std::string_view content);

/// Creates a file as `create_new_file` does, in `folder`, under a name made of
/// `prefix`, sixteen random hexadecimal digits (see `random_name_part`) and
/// `suffix`: nobody can plant anything at that name in advance. Its path, or
/// the error text on failure.
tl::expected<std::filesystem::path, std::string> create_temporary_file(const std::filesystem::path& folder,
                                                                       std::string_view prefix, std::string_view suffix,
                                                                       std::string_view content);

/// Creates the folder `path` and every missing folder above it. A folder
/// already there, or a link to one, is success; so is the empty path, the
/// working folder. The error text on failure, a file in the way included.
tl::expected<void, std::string> create_folders(const std::filesystem::path& path);

/// Sixteen hexadecimal digits from the operating system's random source, for
/// file names nobody can guess in advance.
std::string random_name_part();

}  // namespace vexel::platform
