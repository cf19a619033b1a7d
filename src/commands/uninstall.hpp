#pragma once

#include "commands/report_line.hpp"

namespace vexel {

/// `vexel uninstall`: deletes the executable from the places it may have been
/// installed to, removes `statusLine` from Claude Code's settings.json and
/// deletes the "vexel" cache folders in Claude Code's project folders and
/// vexel's own cache folder (see `platform::vexel_cache_folder`). Every
/// step is reported through `report`, in order; a failed step never stops the
/// next one. Nothing is deleted through a symbolic link below the projects folder.
void run_uninstall(const ReportLine& report);

}  // namespace vexel
