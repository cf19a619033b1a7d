#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace vexel::platform {

/// True when standard input is an interactive terminal rather than a pipe or file.
bool stdin_is_terminal();

/// Sets the standard streams up for the whole run; called first thing in
/// main, before anything else can write. POSIX: SIGPIPE is ignored, so a
/// reader that went away makes a write fail (`write_standard_output`) instead
/// of killing the process, on every path alike; SIGXFSZ too, so a write past
/// the file-size limit fails as on a full disk. Windows: binary mode on the
/// standard streams (no CR added before LF) and VT processing on a console.
void prepare_standard_streams();

/// The error text of `write_standard_output` when the reader of standard
/// output has gone away (a broken pipe): nobody is left to tell, so the caller
/// ends quietly.
inline constexpr std::string_view k_reader_gone = "the reader of standard output has gone away";

/// Writes all of `text` to standard output, unbuffered, retrying short and
/// interrupted writes. On failure: `k_reader_gone` for a broken pipe, else the
/// operating system's error text (a full disk, a closed descriptor).
tl::expected<void, std::string> write_standard_output(std::string_view text);

}  // namespace vexel::platform
