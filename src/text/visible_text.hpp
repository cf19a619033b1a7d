#pragma once

#include <string>
#include <string_view>

namespace vexel {

/// `text` made safe to echo in a diagnostic or a report line: valid UTF-8
/// whatever it held, and nothing a terminal would act on. Every control
/// character (C0, DEL, C1) and every character that reorders text (the
/// bidirectional controls) is shown as an escape: "\t", "\n", "\r", "\x1b",
/// "\u{85}", "\u{202e}"; every byte that is not part of well-formed UTF-8 as
/// "\xff". Everything else, backslashes included, stays as it is.
std::string visible_text(std::string_view text);

}  // namespace vexel
