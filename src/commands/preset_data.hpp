#pragma once

#include <cstddef>

/// The embedded presets as the build generates them from examples/*.toml:
/// the texts laid end to end, and their lengths. Read through presets.hpp.
namespace vexel::preset_data {

/// How many presets there are.
extern const std::size_t k_count;
/// Name, description and text of every preset, one after another, unterminated.
extern const char k_bytes[];
/// The byte length of each piece of `k_bytes`, three per preset.
extern const std::size_t k_lengths[];

}  // namespace vexel::preset_data
