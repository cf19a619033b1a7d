#include "uninstall.hpp"

namespace vexel {

void run_uninstall() {}

}  // namespace vexel
