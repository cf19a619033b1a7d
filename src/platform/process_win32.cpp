#include <algorithm>
#include <atomic>
#include <map>

#include "platform/file.hpp"
#include "platform/process.hpp"
#include "platform/win32_util.hpp"
#include "platform/windows_command_line.hpp"

namespace vexel::platform {
namespace {

using win32::Handle;
using win32::wide;

constexpr DWORD k_pipe_buffer = 65536;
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

tl::expected<ChildPipe, std::string> make_pipe(bool child_writes) {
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
  char buffer[16384];

  // Starts a read or a write; false when the pipe is closed at the other end.
  bool start(bool write, std::string_view data = {}) {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.get();
    BOOL done = write ? ::WriteFile(pipe, data.data(), static_cast<DWORD>(std::min<std::size_t>(data.size(), 65536)),
                                    nullptr, &overlapped)
                      : ::ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped);
    // Done at once or later, the event is set when the operation completes.
    pending = done || ::GetLastError() == ERROR_IO_PENDING;
    return pending;
  }
  // The bytes the finished operation moved; nothing when the pipe broke.
  std::optional<DWORD> finish() {
    DWORD moved = 0;
    pending = false;
    if (!::GetOverlappedResult(pipe, &overlapped, &moved, TRUE)) return std::nullopt;
    return moved;
  }
  void cancel() {
    if (!pending) return;
    ::CancelIoEx(pipe, &overlapped);
    DWORD ignored = 0;
    ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
    pending = false;
  }
};

// Feeds the child's input while collecting its output, so neither side can
// wait on the other however much each writes, until the child has exited and
// what it wrote is read. A grandchild that still holds a pipe is not waited
// for.
void exchange(HANDLE process, Stream& in, std::string_view input, Stream& out, Stream& err, ProcessResult& result) {
  Stream* reads[] = {&out, &err};
  std::string* sinks[] = {&result.out, &result.err};
  for (Stream* stream : reads)
    if (stream->open) stream->open = stream->start(false);
  in.open = !input.empty() && in.start(true, input);

  bool exited = false;
  for (;;) {
    std::vector<HANDLE> waits;
    std::vector<Stream*> streams;
    for (Stream* stream : {&out, &err, &in}) {
      if (!stream->open) continue;
      waits.push_back(stream->event.get());
      streams.push_back(stream);
    }
    if (waits.empty() && exited) break;
    // After the child's exit only what is already there is taken.
    if (!exited) waits.push_back(process);
    DWORD signalled =
        ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, exited ? 0 : INFINITE);
    if (signalled == WAIT_TIMEOUT) {
      // Nothing more has arrived: stop at once unless a pipe still holds bytes.
      bool more = false;
      for (Stream* stream : reads) {
        DWORD available = 0;
        if (stream->open && ::PeekNamedPipe(stream->pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0)
          more = true;
      }
      if (!more) break;
      ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, 100);
      continue;
    }
    std::size_t index = signalled - WAIT_OBJECT_0;
    if (signalled == WAIT_FAILED || index >= waits.size()) break;
    if (index == streams.size()) {
      exited = true;
      continue;
    }
    Stream* stream = streams[index];
    std::optional<DWORD> moved = stream->finish();
    if (stream == &in) {
      if (moved) input.remove_prefix(*moved);
      stream->open = moved && !input.empty() && stream->start(true, input);
      // All written, or the child stopped reading: its input ends here.
      if (!stream->open) ::CloseHandle(std::exchange(in.pipe, nullptr));
    } else {
      std::string& sink = *sinks[stream == &out ? 0 : 1];
      if (moved) sink.append(stream->buffer, *moved);
      stream->open = moved && stream->start(false);
    }
  }
  for (Stream* stream : {&out, &err, &in}) stream->cancel();
}

}  // namespace

tl::expected<ProcessResult, std::string> run_process(const ProcessSpec& child) {
  std::optional<std::wstring> application = find_program(child.program);
  if (!application) return tl::unexpected(win32::error_text(ERROR_FILE_NOT_FOUND));

  auto in = make_pipe(false);
  if (!in) return tl::unexpected(in.error());
  auto out = make_pipe(true);
  if (!out) return tl::unexpected(out.error());
  ChildPipe err;
  if (child.capture_stderr) {
    auto made = make_pipe(true);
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

  std::wstring command_line = wide(windows_command_line(child.program, child.args));
  std::wstring environment = environment_block(child.env);
  std::wstring cwd = child.cwd ? child.cwd->native() : std::wstring();
  // Suspended until it is in its job, so that whatever it starts is in the job too.
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(application->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                        environment.data(), child.cwd ? cwd.c_str() : nullptr, &startup.StartupInfo, &started))
    return last_error();
  Handle process(started.hProcess), thread(started.hThread);

  // A job holds the child and everything it starts: closing the job, which
  // Windows does when vexel exits, ends them all, so nothing it started can
  // outlive it.
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job && (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
              !::AssignProcessToJobObject(job.get(), process.get())))
    job.reset();  // Windows 7 nests no jobs: vexel may run in one already
  ::ResumeThread(thread.get());
  in->theirs.reset();
  out->theirs.reset();
  err.theirs.reset();

  Stream in_stream, out_stream, err_stream;
  in_stream.pipe = in->ours.release();
  out_stream.pipe = out->ours.get();
  out_stream.open = true;
  err_stream.pipe = err.ours.get();
  err_stream.open = err.ours.get() != nullptr;
  ProcessResult result;
  exchange(process.get(), in_stream, child.stdin_data, out_stream, err_stream, result);
  if (in_stream.pipe != nullptr) ::CloseHandle(in_stream.pipe);

  ::WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  result.exit_status = static_cast<int>(code);
  // The job stays open until vexel exits: what the child left running ends then.
  (void)job.release();
  return result;
}

long current_process_id() { return static_cast<long>(::GetCurrentProcessId()); }

}  // namespace vexel::platform
