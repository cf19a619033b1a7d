#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/stdin.hpp"
#include "platform/win32_util.hpp"

namespace vexel::platform {
namespace {

constexpr DWORD k_chunk_bytes = static_cast<DWORD>(k_stdin_chunk_bytes);

StdinChunk end_of_file() { return {StdinStatus::end_of_file, {}, {}}; }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// One read, however long it blocks. A console is read as UTF-16 and handed
// on as UTF-8 (ReadFile would give the console's ANSI code page); Ctrl+Z at
// the start of a line ends the input there, as the console's own reading does.
StdinChunk read_once(HANDLE input, DWORD max_bytes) {
  if (is_console(input)) {
    std::wstring text(max_bytes / 4, L'\0');
    DWORD read = 0;
    if (!::ReadConsoleW(input, text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
      return {StdinStatus::failed, {}, win32::last_error_text()};
    text.resize(read);
    if (text.empty() || text.front() == L'\x1a') return end_of_file();
    return {StdinStatus::data, win32::narrow(text), {}};
  }
  std::string bytes(max_bytes, '\0');
  DWORD read = 0;
  if (!::ReadFile(input, bytes.data(), max_bytes, &read, nullptr)) {
    DWORD error = ::GetLastError();
    // The writer closed its end of the pipe: the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return end_of_file();
    return {StdinStatus::failed, {}, win32::error_text(error)};
  }
  if (read == 0) return end_of_file();
  bytes.resize(read);
  return {StdinStatus::data, std::move(bytes), {}};
}

// A pipe or a console cannot be waited on with a time limit, so reads that
// may block are made by a thread of their own, one read per request: no byte
// is taken from standard input before the caller asks for it. A caller that
// stops waiting leaves the read under way; the next call collects it. The
// state is never freed: the thread may still sit in ReadFile when the process
// ends.
struct Reader {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool requested = false;
  bool answered = false;
  StdinChunk answer;
};

Reader& reader() {
  static Reader* the_reader = new Reader;
  return *the_reader;
}

void serve(Reader& r, HANDLE input) {
  std::unique_lock lock(r.mutex);
  for (;;) {
    r.changed.wait(lock, [&] { return r.requested; });
    lock.unlock();
    StdinChunk chunk = read_once(input, k_chunk_bytes);
    lock.lock();
    r.requested = false;
    r.answer = std::move(chunk);
    r.answered = true;
    r.changed.notify_all();
  }
}

StdinChunk read_on_thread(Reader& r, std::unique_lock<std::mutex>& lock, HANDLE input,
                          std::chrono::milliseconds timeout) {
  if (!r.started) {
    try {
      std::thread(serve, std::ref(r), input).detach();
    } catch (const std::system_error& error) {
      return {StdinStatus::failed, {}, error.what()};
    }
    r.started = true;
  }
  if (!r.answered && !r.requested) {
    r.requested = true;
    r.changed.notify_all();
  }
  if (!r.changed.wait_for(lock, timeout, [&] { return r.answered; })) return {StdinStatus::timed_out, {}, {}};
  r.answered = false;
  return std::move(r.answer);
}

}  // namespace

StdinChunk read_stdin_chunk(std::chrono::milliseconds timeout) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  // No standard input at all reads as an empty one.
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return end_of_file();

  Reader& r = reader();
  std::unique_lock lock(r.mutex);
  if (r.started) return read_on_thread(r, lock, input, timeout);

  // Reads that cannot block are made here, without a thread: a file, NUL, and
  // a pipe that holds data or whose writer is gone (how Claude Code's input
  // usually looks by the time vexel runs).
  ::SetLastError(ERROR_SUCCESS);
  switch (::GetFileType(input)) {
    case FILE_TYPE_DISK:
      return read_once(input, k_chunk_bytes);
    case FILE_TYPE_CHAR:
      if (!is_console(input)) return read_once(input, k_chunk_bytes);
      break;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE) return end_of_file();
        break;
      }
      if (available > 0) return read_once(input, std::min(available, k_chunk_bytes));
      break;
    }
    default:
      // A handle that was closed behind our back.
      if (::GetLastError() != ERROR_SUCCESS) return end_of_file();
      break;
  }
  return read_on_thread(r, lock, input, timeout);
}

}  // namespace vexel::platform
