#pragma once

#include <string>

/// Numbers as the modules print them.
namespace vexel {

/// `value` in plain decimal notation with exactly `decimals` digits after the
/// point, correctly rounded from the float's exact value, ties to even;
/// "NaN", "inf" or "-inf" for the values that are not numbers.
std::string fixed_decimals(double value, int decimals);

/// `value` rounded to an integer (ties to even), without a decimal point; a
/// negative value keeps its minus sign, even when it rounds to zero.
std::string no_decimals(double value);

}  // namespace vexel
