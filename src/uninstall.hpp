#pragma once

namespace vexel {

/// `vexel uninstall`: removes the executable, the settings.json entry and the
/// cache folders, reporting every step on standard output.
void run_uninstall();

}  // namespace vexel
