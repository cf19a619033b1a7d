// Style strings: the text, then 0x1F and the style (absent without it).
#include "render/ansi.hpp"
#include "support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = vexel::fuzz::fields(vexel::fuzz::text_of(data, size), 2);
  std::string_view text = *parts[0];
  std::string sequence = vexel::style_sequence(parts[1]);
  // A sequence is ESC "[", codes of digits and ";", and "m"; or nothing.
  if (!sequence.empty() && (!sequence.starts_with("\x1b[") || !sequence.ends_with('m') ||
                            sequence.find_first_not_of("0123456789;", 2) != sequence.size() - 1))
    vexel::fuzz::broken("malformed style sequence: " + sequence.substr(1));
  std::string styled = vexel::apply_style(text, parts[1]);
  std::string expected = sequence.empty() ? std::string(text) : sequence + std::string(text) + "\x1b[0m";
  if (styled != expected) vexel::fuzz::broken("apply_style is not the sequence, the text and a reset");
  return 0;
}
