#pragma once

#include <string>

/// Numbers as the modules print them.
namespace vexel {

/// `value` in plain decimal notation with exactly `decimals` digits after the
/// point, correctly rounded from the float's exact value, ties to even.
std::string fixed_decimals(double value, int decimals);

/// `value` rounded to an integer (ties to even), without a decimal point.
/// A value that rounds to zero prints as "0", never "-0".
std::string no_decimals(double value);

}  // namespace vexel
