/*
 * Unpacks the embedded preset table and runs `vexel preset`. presets walks preset_data::k_bytes
 * with a moving pointer, taking the name, description and text lengths in turn from k_lengths.
 * Each Preset therefore holds views into the static bytes. find_preset and preset_names rebuild
 * that list on every call. run_preset lists, prints or writes one preset, and writes only over a
 * regular file or to a new path.
 */
#include "commands/presets.hpp"

#include <algorithm>

#include "commands/preset_data.hpp"
#include "platform/file.hpp"
#include "platform/path.hpp"
#include "text/visible_text.hpp"

namespace vexel {

std::vector<Preset> presets() {
  std::vector<Preset> all;
  const char* at = preset_data::k_bytes;
  // Each call consumes the next piece, so the three calls per preset must stay in this order to
  // match indexes 3*i, 3*i+1 and 3*i+2.
  auto next = [&](std::size_t index) {
    std::string_view piece(at, preset_data::k_lengths[index]);
    at += piece.size();
    return piece;
  };
  for (std::size_t i = 0; i < preset_data::k_count; ++i) {
    Preset preset;
    preset.name = next(3 * i);
    preset.description = next(3 * i + 1);
    preset.text = next(3 * i + 2);
    all.push_back(preset);
  }
  return all;
}

std::optional<Preset> find_preset(std::string_view name) {
  for (const Preset& preset : presets())
    if (preset.name == name) return preset;
  return std::nullopt;
}

std::string preset_names() {
  std::string names;
  for (const Preset& preset : presets()) names += (names.empty() ? "" : ", ") + std::string(preset.name);
  return names;
}

PresetResult run_preset(const PresetRequest& request) {
  if (request.list) {
    std::size_t width = 0;
    // Names are padded to the longest plus two spaces: beside an 8-character name, a 5-character
    // one gains 5 spaces.
    for (const Preset& preset : presets()) width = std::max(width, preset.name.size());
    std::string out;
    for (const Preset& preset : presets())
      out += std::string(preset.name) + std::string(width - preset.name.size() + 2, ' ') +
             std::string(preset.description) + "\n";
    return {0, out};
  }
  std::optional<Preset> preset = find_preset(request.name);
  // The requested name goes through visible_text because it is echoed back in the message.
  if (!preset)
    return {1, "Unknown preset " + visible_text(request.name) + "; the presets are " + preset_names() + ".\n"};
  if (!request.output) return {0, std::string(preset->text)};

  const std::string shown = visible_text(platform::path_to_utf8(*request.output));
  // Only a regular file is ever replaced, --force or not: a folder or a
  // system's node (/dev/null, run as root) is no preset's to take.
  if (auto info = platform::file_info(*request.output); info && info->type != platform::EntryType::regular)
    return {1, shown + " is " + (info->type == platform::EntryType::folder ? "a folder" : "not a regular file") +
                   " — left as it is; a preset is written to a regular file only.\n"};
  // Temporaries left at this path by an interrupted replace are cleared first; without --force
  // nothing is replaced, so they are left untouched.
  if (request.force) platform::remove_stale_temporaries(*request.output);
  // Without --force the file is created exclusively, so an existing one (even
  // one that appears between a check and the write) is never overwritten.
  auto written = request.force ? platform::replace_file(*request.output, preset->text, platform::LinkAtPath::follow)
                               : platform::create_new_file(*request.output, preset->text);
  if (!written) {
    // A failed exclusive create with a file now present is reported as an existing file; any other
    // failure keeps the platform's error text.
    if (!request.force && platform::file_info(*request.output))
      return {1, shown + " already exists — left as it is; add --force to replace it.\n"};
    return {1, "Could not write " + shown + ": " + written.error() + "\n"};
  }
  return {0, "Wrote the " + std::string(preset->name) + " preset to " + shown + "\n"};
}

}  // namespace vexel
