#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/file.hpp"
#include "platform/process.hpp"
#include "platform/win32_util.hpp"
#include "platform/windows_command_line.hpp"

namespace vexel::platform {
namespace {

using win32::Handle;
using win32::wide;

using Clock = std::chrono::steady_clock;

constexpr DWORD k_pipe_buffer = 65536;
// The status of a child killed at its deadline or cap: what POSIX reports for SIGKILL.
constexpr UINT k_killed_status = 128 + 9;
// How long a killed child is given to disappear before it is left to the system.
constexpr std::chrono::milliseconds k_reap_limit{1000};
std::atomic<unsigned> g_pipe_counter{0};

tl::expected<ProcessResult, std::string> last_error() { return tl::unexpected(win32::last_error_text()); }

bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool less_ignoring_case(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_LESS_THAN;
}

// One end of a pipe to the child: ours, opened for overlapped I/O so that
// one thread can wait on all of them and on the child at once, and the
// child's, inheritable. Anonymous pipes know no overlapped I/O, so it is a
// named pipe with a name nobody can guess or take first.
struct ChildPipe {
  Handle ours;
  Handle theirs;
};

// Which way the bytes go: the child's standard input, or one of its outputs.
enum class PipeDirection { to_child, from_child };

tl::expected<ChildPipe, std::string> make_pipe(PipeDirection direction) {
  const bool child_writes = direction == PipeDirection::from_child;
  std::wstring name = L"\\\\.\\pipe\\vexel-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                      std::to_wstring(++g_pipe_counter) + L"-" + wide(random_name_part());
  ChildPipe pipe;
  pipe.ours.reset(::CreateNamedPipeW(name.c_str(),
                                     (child_writes ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) |
                                         FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                     k_pipe_buffer, k_pipe_buffer, 0, nullptr));
  if (pipe.ours.get() == nullptr) return tl::unexpected(win32::last_error_text());
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  pipe.theirs.reset(::CreateFileW(name.c_str(), child_writes ? GENERIC_WRITE : GENERIC_READ, 0, &inheritable,
                                  OPEN_EXISTING, 0, nullptr));
  if (pipe.theirs.get() == nullptr) return tl::unexpected(win32::last_error_text());
  return pipe;
}

bool is_file(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ends_with_ignoring_case(std::wstring_view text, std::wstring_view suffix) {
  return text.size() >= suffix.size() && equal_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// The program file to start: `program` itself when it holds a separator,
// else the first match in the folders of PATH (never the working directory,
// which may be any repository). Only programs (.exe, .com) are started:
// cmd.exe would read a batch file's arguments by rules of its own, so a
// starship.cmd is passed over.
std::optional<std::wstring> find_program(const std::string& program) {
  std::wstring name = wide(program);
  std::vector<std::wstring> names;
  if (ends_with_ignoring_case(name, L".exe") || ends_with_ignoring_case(name, L".com")) {
    names.push_back(name);
  } else {
    names = {name + L".exe", name + L".com"};
  }
  if (program.find_first_of("/\\:") != std::string::npos) {
    for (const auto& candidate : names)
      if (is_file(candidate)) return candidate;
    return std::nullopt;
  }
  std::wstring path(32767, L'\0');
  path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = std::min(path.find(L';', start), path.size());
    std::wstring folder = path.substr(start, end - start);
    start = end + 1;
    folder.erase(std::remove(folder.begin(), folder.end(), L'"'), folder.end());
    if (folder.empty()) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    for (const auto& candidate : names)
      if (is_file(folder + candidate)) return folder + candidate;
  }
  return std::nullopt;
}

// This process's environment with `overrides` set on top (a later entry
// wins), as the block CreateProcessW takes: names compared without regard to
// case, as Windows does, and sorted that way, as it expects.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::pair<std::wstring, std::wstring>> set;
  for (const auto& [name, value] : overrides) {
    std::wstring wide_name = wide(name);
    auto same =
        std::find_if(set.begin(), set.end(), [&](const auto& e) { return equal_ignoring_case(e.first, wide_name); });
    if (same != set.end()) set.erase(same);
    set.emplace_back(std::move(wide_name), wide(value));
  }

  std::vector<std::pair<std::wstring, std::wstring>> entries;
  if (wchar_t* strings = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      std::wstring_view text = entry;
      // "=C:=C:\dir": names of the drives' working folders start with "=".
      std::size_t equals = text.find(L'=', 1);
      std::wstring_view name = text.substr(0, equals);
      if (std::any_of(set.begin(), set.end(), [&](const auto& e) { return equal_ignoring_case(e.first, name); }))
        continue;
      entries.emplace_back(std::wstring(name), equals == std::wstring_view::npos ? L"" : text.substr(equals + 1));
    }
    ::FreeEnvironmentStringsW(strings);
  }
  entries.insert(entries.end(), set.begin(), set.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return less_ignoring_case(a.first, b.first); });

  std::wstring block;
  for (const auto& [name, value] : entries) {
    block += name + L"=" + value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// One of our pipe ends with its overlapped operation.
struct Stream {
  HANDLE pipe = nullptr;
  Handle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED overlapped{};
  bool pending = false;
  bool open = false;
  std::string* text = nullptr;  // where a read stream's bytes go
  char buffer[16384];

  // Starts a read of at most `room` bytes, or a write of `data`; false when
  // the other end is gone.
  bool start(std::size_t room, std::string_view data = {}) {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.get();
    BOOL done = text == nullptr
                    ? ::WriteFile(pipe, data.data(), static_cast<DWORD>(std::min<std::size_t>(data.size(), 65536)),
                                  nullptr, &overlapped)
                    : ::ReadFile(pipe, buffer, static_cast<DWORD>(std::min(sizeof buffer, room)), nullptr, &overlapped);
    // Done at once or later, the event is set when the operation completes.
    pending = done || ::GetLastError() == ERROR_IO_PENDING;
    open = pending;
    return pending;
  }
  // The bytes the finished operation moved; nothing when the pipe broke.
  std::optional<DWORD> finish() {
    DWORD moved = 0;
    pending = false;
    if (!::GetOverlappedResult(pipe, &overlapped, &moved, TRUE)) return std::nullopt;
    return moved;
  }
  bool completed() const { return pending && ::WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0; }
  void cancel() {
    if (!pending) return;
    ::CancelIoEx(pipe, &overlapped);
    DWORD ignored = 0;
    ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
    pending = false;
  }
};

// The room left under the cap: reading stops one byte past it, which is
// enough to tell that it was passed.
std::size_t room_in(const Stream& stream, std::size_t max_bytes) {
  return max_bytes + 1 - std::min(max_bytes + 1, stream.text->size());
}

// Takes a finished read into its text and starts the next; false when the cap was passed.
bool take_read(Stream& stream, std::size_t max_bytes) {
  std::optional<DWORD> moved = stream.finish();
  if (moved) stream.text->append(stream.buffer, *moved);
  if (stream.text->size() > max_bytes) return false;
  stream.open = moved && stream.start(room_in(stream, max_bytes));
  return true;
}

// Waits for the child: feeds its input, collects its output, and stops at its
// end, its deadline or the output cap, whichever comes first. One thread
// waits on every pipe and on the child at once.
Cutoff supervise(HANDLE process, const ProcessSpec& command, Stream& in, Stream (&reads)[2],
                 Clock::time_point deadline) {
  std::string_view input = command.stdin_data;
  auto close_input = [&] {
    in.cancel();
    if (in.pipe != nullptr) ::CloseHandle(std::exchange(in.pipe, nullptr));
    in.open = false;
  };
  if (input.empty() || !in.start(0, input)) close_input();
  for (Stream& stream : reads)
    if (stream.pipe != nullptr) stream.start(room_in(stream, command.max_output_bytes));

  for (;;) {
    std::vector<HANDLE> waits;
    std::vector<Stream*> streams;
    for (Stream* stream : {&reads[0], &reads[1], &in}) {
      if (!stream->open) continue;
      waits.push_back(stream->event.get());
      streams.push_back(stream);
    }
    waits.push_back(process);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= std::chrono::milliseconds::zero()) return Cutoff::deadline;
    DWORD signalled = ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                                               static_cast<DWORD>(left.count()));
    if (signalled == WAIT_TIMEOUT) return Cutoff::deadline;
    std::size_t index = signalled - WAIT_OBJECT_0;
    // Cannot wait any more: treat it as stuck.
    if (signalled == WAIT_FAILED || index >= waits.size()) return Cutoff::deadline;
    if (index == streams.size()) {
      // The child has ended: what it wrote is in the pipes by now. A process
      // it left behind may add more, but is not waited for.
      for (Stream& stream : reads) {
        for (int round = 0; stream.completed() && round < 1024; ++round)
          if (!take_read(stream, command.max_output_bytes)) return Cutoff::output_cap;
      }
      return Cutoff::none;
    }
    Stream& stream = *streams[index];
    if (&stream == &in) {
      std::optional<DWORD> moved = in.finish();
      if (moved) input.remove_prefix(*moved);
      // All written, or the child stopped reading: its input ends here.
      if (!moved || input.empty() || !in.start(0, input)) close_input();
    } else if (!take_read(stream, command.max_output_bytes)) {
      return Cutoff::output_cap;
    }
  }
}

// The jobs of the children being waited for; end_child_processes kills them.
// Never freed: nothing is torn down while the process ends under a worker
// thread that still uses them.
std::mutex& children_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::vector<HANDLE>& jobs() {
  static auto* registered = new std::vector<HANDLE>;
  return *registered;
}
std::atomic<bool> g_ended{false};

}  // namespace

tl::expected<ProcessResult, std::string> run_process(const ProcessSpec& child) {
  std::optional<std::wstring> application = find_program(child.program);
  if (!application) return tl::unexpected(win32::error_text(ERROR_FILE_NOT_FOUND));
  std::wstring command_line = wide(windows_command_line(child.program, child.args));
  std::wstring environment = environment_block(child.env);
  std::wstring cwd = child.cwd ? child.cwd->native() : std::wstring();

  auto in = make_pipe(PipeDirection::to_child);
  if (!in) return tl::unexpected(in.error());
  auto out = make_pipe(PipeDirection::from_child);
  if (!out) return tl::unexpected(out.error());
  ChildPipe err;
  if (child.capture_stderr) {
    auto made = make_pipe(PipeDirection::from_child);
    if (!made) return tl::unexpected(made.error());
    err = std::move(*made);
  } else {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    err.theirs.reset(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr));
    if (!err.theirs) return last_error();
  }

  // The child inherits its three standard handles and nothing else, even
  // when another thread starts a child at the same moment.
  HANDLE inherited[] = {in->theirs.get(), out->theirs.get(), err.theirs.get()};
  SIZE_T list_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_storage(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return last_error();
  struct ListGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListGuard() { ::DeleteProcThreadAttributeList(list); }
  } list_guard{list};
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                   nullptr))
    return last_error();

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in->theirs.get();
  startup.StartupInfo.hStdOutput = out->theirs.get();
  startup.StartupInfo.hStdError = err.theirs.get();
  startup.lpAttributeList = list;

  // A job holds the child and everything it starts, so that they can be
  // killed together; and a job kills its processes when its last handle
  // closes, which Windows does when vexel itself ends, however it ends.
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job || !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return last_error();

  Handle process, thread;
  {
    // Held from the start to the registration: end_child_processes either
    // sees this child or runs before it is started (and then holds the lock
    // for good, so it never is).
    std::lock_guard lock(children_lock());
    // Suspended until it is in its job, so that whatever it starts is in the job too.
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(
            application->c_str(), command_line.data(), nullptr, nullptr, TRUE,
            CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
            environment.data(), child.cwd ? cwd.c_str() : nullptr, &startup.StartupInfo, &started))
      return last_error();
    process.reset(started.hProcess);
    thread.reset(started.hThread);
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
      std::string error = win32::last_error_text();
      ::TerminateProcess(process.get(), k_killed_status);
      return tl::unexpected("cannot hold the child in a job: " + error);
    }
    jobs().push_back(job.get());
  }
  ::ResumeThread(thread.get());
  const auto deadline = Clock::now() + child.deadline;
  in->theirs.reset();
  out->theirs.reset();
  err.theirs.reset();

  ProcessResult result;
  Stream input, reads[2];
  input.pipe = in->ours.release();
  reads[0].pipe = out->ours.get();
  reads[0].text = &result.out;
  reads[1].pipe = err.ours.get();
  reads[1].text = &result.err;
  result.cutoff = supervise(process.get(), child, input, reads, deadline);
  for (Stream* stream : {&reads[0], &reads[1], &input}) stream->cancel();
  if (input.pipe != nullptr) ::CloseHandle(input.pipe);

  // The whole job: the child when it still runs, and whatever it left behind.
  ::TerminateJobObject(job.get(), k_killed_status);
  {
    std::lock_guard lock(children_lock());
    std::erase(jobs(), job.get());
  }
  DWORD code = k_killed_status;
  if (::WaitForSingleObject(process.get(), static_cast<DWORD>(k_reap_limit.count())) != WAIT_OBJECT_0) {
    // Not gone even now (stuck in the kernel): given up on, as a stuck child.
    if (result.cutoff == Cutoff::none) result.cutoff = Cutoff::deadline;
  } else {
    ::GetExitCodeProcess(process.get(), &code);
  }
  result.exit_status = static_cast<int>(code);
  return result;
}

void end_child_processes() {
  if (g_ended.exchange(true)) return;
  // Never released: a thread that would start a child, or carry on after its
  // child was killed here, waits until the process has ended.
  children_lock().lock();
  for (HANDLE job : jobs()) ::TerminateJobObject(job, k_killed_status);
}

long current_process_id() { return static_cast<long>(::GetCurrentProcessId()); }

bool process_is_running(long id) {
  if (id <= 0) return false;
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  // Access denied: it runs, as someone vexel may not watch.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

}  // namespace vexel::platform
