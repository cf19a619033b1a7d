// The content of Claude Code's credentials file, ~/.claude/.credentials.json.
#include "account/credentials.hpp"
#include "support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vexel::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // HOME points into the scratch folder, so this is the file read_access_token reads. Its result
  // is dropped: only the reading is exercised.
  vexel::fuzz::write_file(vexel::fuzz::scratch() / "home" / ".claude" / ".credentials.json",
                          vexel::fuzz::text_of(data, size));
  vexel::read_access_token();
  return 0;
}
