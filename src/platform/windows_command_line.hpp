#pragma once

#include <string>
#include <string_view>
#include <vector>

/// A Windows program receives one command line, not a list of arguments: the
/// starting program joins them and the started program's C runtime splits
/// them again. Pure text rules (UTF-8 in, UTF-8 out), compiled on every
/// platform so that their tests run on every build.
namespace vexel::platform {

/// `argument` written so that the C runtime's splitting gives it back
/// unchanged: as it is when it holds no blank, tab, line break or double
/// quote and is not empty, else in double quotes with every quote and every
/// backslash run before a quote escaped.
std::string quote_windows_argument(std::string_view argument);

/// `program` and `args` as one command line: the program name first (in
/// quotes, which it may not contain), then each argument quoted as above.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

/// The arguments after the program name, split as the Microsoft C runtime
/// splits its command line (the rules of Visual C++ 2008 and later): blanks
/// and tabs separate arguments outside quotes; 2n backslashes before a quote
/// give n backslashes and the quote opens or closes quoting, 2n + 1 give n
/// and a literal quote; "" inside quotes is a literal quote. The program name
/// itself ends at the first blank or tab outside quotes and knows no escapes.
std::vector<std::string> split_windows_command_line(std::string_view line);

}  // namespace vexel::platform
