/*
 * The explain report is always empty, which main treats as nothing to print.
 */
#include "explain.hpp"

namespace vexel {

std::string explain_report(const std::optional<std::filesystem::path>&) { return {}; }

}  // namespace vexel
