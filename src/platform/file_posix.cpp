#include <fcntl.h>
#if defined(__APPLE__)
#include <sys/random.h>  // getentropy
#endif
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/file.hpp"

namespace vexel::platform {
namespace {

// Names a temporary file tries: random names all but never clash, but without
// a random source they come from the process id and the clock, which may.
constexpr int k_temporary_name_attempts = 4;

std::string os_error(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return m_fd; }
  // The result of close(2), which is where some file systems report a failed write.
  int close() {
    int result = m_fd >= 0 ? ::close(m_fd) : 0;
    m_fd = -1;
    return result;
  }

 private:
  int m_fd;
};

tl::expected<void, std::string> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected(os_error(errno));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Writes `content` to a descriptor just opened; a failed open is reported from errno.
tl::expected<void, std::string> write_all(const Fd& fd, std::string_view content) {
  if (fd.get() < 0) return tl::unexpected(os_error(errno));
  return write_all(fd.get(), content);
}

// The file a link at `path` leads to, followed to its end; `path` itself when it is no link.
tl::expected<std::filesystem::path, std::string> final_target(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return tl::unexpected(os_error(errno));
  return std::filesystem::path(resolved);
}

// Writes `content` to a new file beside `target`, created exclusively with
// `mode` (less the umask), and gives it the name of `target`. The file being
// replaced, when given, hands down its mode and owner.
tl::expected<void, std::string> write_beside_and_rename(const std::filesystem::path& target, std::string_view content,
                                                        mode_t mode, const struct stat* replaced,
                                                        Durability durability) {
  std::filesystem::path temporary = target;
  temporary += temporary_suffix();
  // O_EXCL with O_NOFOLLOW: nothing planted at the name, a link least of all, is ever written through.
  Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (fd.get() < 0) return tl::unexpected(os_error(errno));
  auto fail = [&](int error) -> tl::expected<void, std::string> {
    ::unlink(temporary.c_str());
    return tl::unexpected(os_error(error));
  };
  if (replaced != nullptr) {
    // The settings file of someone who made it private stays private; its
    // owner stays its owner when an administrator runs the command.
    if (::fchmod(fd.get(), replaced->st_mode & 07777) != 0) return fail(errno);
    if (::fchown(fd.get(), replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM) return fail(errno);
  }
  if (auto written = write_all(fd.get(), content); !written) {
    ::unlink(temporary.c_str());
    return written;
  }
  if (durability == Durability::sync && ::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close() != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  return {};
}

// Why creating a new file failed: the operating system's text, and whether
// only the name was taken, so that another name may do.
struct CreationFailure {
  std::string text;
  bool name_taken = false;
};

tl::expected<void, CreationFailure> create_private_file(const std::filesystem::path& path, std::string_view content) {
  // O_EXCL also refuses a dangling link, so nothing planted at the name is followed.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    int error = errno;
    return tl::unexpected(CreationFailure{os_error(error), error == EEXIST});
  }
  auto written = write_all(fd, content);
  if (written) return {};
  // A partial copy is not left behind in the shared folder.
  ::unlink(path.c_str());
  return tl::unexpected(CreationFailure{std::move(written.error())});
}

}  // namespace

tl::expected<FileInfo, std::string> file_info(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return tl::unexpected(os_error(errno));
#if defined(__APPLE__)
  const struct timespec& modified = st.st_mtimespec;
#else
  const struct timespec& modified = st.st_mtim;
#endif
  FileInfo info;
  info.type = S_ISREG(st.st_mode) ? EntryType::regular : S_ISDIR(st.st_mode) ? EntryType::folder : EntryType::other;
  info.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(modified.tv_sec) + std::chrono::nanoseconds(modified.tv_nsec)));
  return info;
}

bool entry_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

tl::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return tl::unexpected(os_error(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return tl::unexpected(os_error(errno));
  if (!S_ISREG(st.st_mode)) return tl::unexpected(std::string("not a regular file"));
  const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > max_bytes) return tl::unexpected(too_large);

  // Read straight into the result, sized as fstat says and one byte more:
  // that byte tells a file that grew since from one that did not. (A buffer
  // on the stack would touch pages below the rest of the run's stack, and
  // every page a run touches costs it time.)
  std::string content(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      if (filled > max_bytes) return tl::unexpected(too_large);
      content.resize(std::min(filled * 2, max_bytes + 1));
    }
    ssize_t n = ::read(fd.get(), content.data() + filled, content.size() - filled);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected(os_error(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  if (filled > max_bytes) return tl::unexpected(too_large);
  content.resize(filled);
  return content;
}

tl::expected<void, std::string> write_file(const std::filesystem::path& path, std::string_view content) {
  return write_all(Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)), content);
}

tl::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view content,
                                             LinkAtPath link, Durability durability) {
  std::filesystem::path target = path;
  if (link == LinkAtPath::follow) {
    auto followed = final_target(path);
    if (!followed) return tl::unexpected(followed.error());
    target = std::move(*followed);
  }
  // The entry itself: a link left at `target` (LinkAtPath::replace) is replaced as a link.
  struct stat existing {};
  const bool present = ::lstat(target.c_str(), &existing) == 0;
  // Renaming over a device or a FIFO would take the system's node away (/dev/null, run as root).
  if (present && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
    return tl::unexpected(std::string("not a regular file"));
  const bool replacing = present && S_ISREG(existing.st_mode);
  return write_beside_and_rename(target, content, 0644, replacing ? &existing : nullptr, durability);
}

tl::expected<void, std::string> install_program(const std::filesystem::path& path, std::string_view content) {
  // A running program's file is unlinked by the rename like any other; the
  // process keeps running the old one.
  return write_beside_and_rename(path, content, 0755, nullptr, Durability::sync);
}

tl::expected<void, std::string> create_new_file(const std::filesystem::path& path, std::string_view content) {
  auto created = create_private_file(path, content);
  if (!created) return tl::unexpected(std::move(created.error().text));
  return {};
}

tl::expected<std::filesystem::path, std::string> create_temporary_file(const std::filesystem::path& folder,
                                                                       std::string_view prefix, std::string_view suffix,
                                                                       std::string_view content) {
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path path = folder / (std::string(prefix) + random_name_part() + std::string(suffix));
    auto created = create_private_file(path, content);
    if (created) return path;
    // A name already taken is a clash of random names (or of the fallback
    // without a random source): another name settles it.
    if (!created.error().name_taken || attempt == k_temporary_name_attempts)
      return tl::unexpected(std::move(created.error().text));
  }
}

tl::expected<void, std::string> create_folders(const std::filesystem::path& path) {
  // The missing folders, deepest first. Walked rather than recursed: a
  // transcript path from a session document may hold thousands of components.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = path; !at.empty();) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return tl::unexpected(os_error(ENOTDIR));
      break;
    }
    if (errno != ENOENT) return tl::unexpected(os_error(errno));
    std::filesystem::path parent = at.parent_path();
    missing.push_back(std::move(at));
    if (parent == missing.back()) break;
    at = std::move(parent);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (::mkdir(folder->c_str(), 0777) == 0) continue;
    int error = errno;
    // Made meanwhile by another process, or named again through "..".
    struct stat st {};
    if (error == EEXIST && ::stat(folder->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return tl::unexpected(os_error(error));
  }
  return {};
}

tl::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return tl::unexpected(os_error(errno));
  return {};
}

tl::expected<void, std::string> remove_program(const std::filesystem::path& path) {
  // A running program's file can be unlinked like any other.
  return remove_file(path);
}

bool is_plain_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

tl::expected<void, std::string> remove_tree(const std::filesystem::path& path) {
  // remove_all never follows a symbolic link, neither the one it is given nor
  // any it meets inside the tree.
  std::error_code error;
  std::filesystem::remove_all(path, error);
  if (error) return tl::unexpected(error.message() + " (os error " + std::to_string(error.value()) + ")");
  return {};
}

std::string random_name_part() {
  unsigned char bytes[8] = {};
  // Without a random source the name is still unique enough for exclusive
  // creation to settle any clash; only its secrecy is lost.
  if (::getentropy(bytes, sizeof bytes) != 0) {
    auto mix = static_cast<std::uint64_t>(::getpid()) ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (auto& byte : bytes) {
      byte ^= static_cast<unsigned char>(mix);
      mix >>= 8;
    }
  }
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += k_digits[byte >> 4];
    text += k_digits[byte & 0xf];
  }
  return text;
}

}  // namespace vexel::platform
