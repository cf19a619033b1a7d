// What a terminal is on Windows, and what vexel does to one.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/path.hpp"
#include "platform/terminal.hpp"
#include "platform/win32_util.hpp"
#include "support/temp_dir.hpp"

namespace vexel::platform {
namespace {

using win32::Handle;

// Standard input replaced for the life of the object.
class StandardInput {
 public:
  explicit StandardInput(HANDLE handle) : m_saved(::GetStdHandle(STD_INPUT_HANDLE)) {
    ::SetStdHandle(STD_INPUT_HANDLE, handle);
  }
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  ~StandardInput() { ::SetStdHandle(STD_INPUT_HANDLE, m_saved); }

 private:
  HANDLE m_saved;
};

// NUL is a character device, which the C runtime's _isatty takes for a
// terminal; only a console is one.
TEST(TerminalWindows, NulPipesAndFilesAreNoTerminal) {
  Handle nul(
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(nul);
  ASSERT_EQ(::GetFileType(nul.get()), static_cast<DWORD>(FILE_TYPE_CHAR));
  {
    StandardInput in(nul.get());
    EXPECT_FALSE(stdin_is_terminal());
  }
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
  Handle pipe_read(read), pipe_write(write);
  {
    StandardInput in(pipe_read.get());
    EXPECT_FALSE(stdin_is_terminal());
  }
  test::TempDir dir;
  auto path = dir.write("session.json", "{}");
  Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  StandardInput in(file.get());
  EXPECT_FALSE(stdin_is_terminal());
}

// At a console vexel turns on escape sequences and UTF-8 for its run, and
// leaves the console as it found it.
TEST(TerminalWindows, AConsoleIsATerminalAndGetsItsStateBack) {
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  struct Release {
    ~Release() { ::FreeConsole(); }
  } release;
  Handle input(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
  Handle output(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  DWORD mode = 0;
  if (!::GetConsoleMode(output.get(), &mode))
    GTEST_SKIP() << "Wine gives a process without a display no console with modes";
  {
    StandardInput in(input.get());
    EXPECT_TRUE(stdin_is_terminal());
  }
  ASSERT_TRUE(::SetConsoleMode(output.get(), mode & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING));
  ASSERT_TRUE(::GetConsoleMode(output.get(), &mode));
  UINT code_page = ::GetConsoleOutputCP();

  // vexel on the console, as typed at a prompt.
  std::wstring command = L"\"" + path_from_utf8(VEXEL_BINARY).native() + L"\" --version";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(::CreateProcessW(path_from_utf8(VEXEL_BINARY).c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &started));
  Handle process(started.hProcess), thread(started.hThread);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 20000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD after = 0;
  ASSERT_TRUE(::GetConsoleMode(output.get(), &after));
  EXPECT_EQ(after, mode);
  EXPECT_EQ(::GetConsoleOutputCP(), code_page);
}

}  // namespace
}  // namespace vexel::platform
