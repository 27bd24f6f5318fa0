#include "data/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace tolvane {
namespace {

std::string SystemMessage(int code) {
  return std::error_code(code, std::generic_category()).message();
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Closes a descriptor on every way out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now and answers whether the close succeeded: a failed close can be
  // the first sign that written data did not reach the disk.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& code) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      code = errno;
      return false;
    }
    if (n == 0) {  // nothing taken and no reason given: treat as a full disk
      code = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A name that no other save, in this process or another, picks at the same
// time; it starts with a dot so that it stays out of the file dialogs.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::string stem = target.filename().string().substr(0, 100);
  return target.parent_path() / ("." + stem + "." + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)) + ".tmp");
}

}  // namespace

bool WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  namespace fs = std::filesystem;
  if (path.empty() || !path.has_filename()) {
    SetError(error, "no file name was given");
    return false;
  }
  fs::path target = path;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) {
      SetError(error, "a folder of that name is in the way");
      return false;
    }
    // The old program could not open a write-protected file, so it was never
    // replaced; a rename would replace it regardless.
    if (::access(target.c_str(), W_OK) != 0 && errno == EACCES) {
      SetError(error, "the file is write-protected");
      return false;
    }
  }

  const fs::path temporary = TemporaryName(target);
  Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!out.Valid()) {
    SetError(error, "cannot create a file in the folder: " + SystemMessage(errno));
    return false;
  }
  const auto fail = [&](const std::string& what, int code) {
    if (out.Valid()) out.Close();
    ::unlink(temporary.c_str());
    SetError(error, what + ": " + SystemMessage(code));
    return false;
  };

  // A replaced file keeps its permissions.
  if (exists) ::fchmod(out.Get(), old.st_mode & 07777);
  int code = 0;
  if (!WriteAll(out.Get(), bytes, code)) return fail("cannot write the file", code);
  // The content is on the disk before the name moves, so after a crash the
  // name holds the old file or the new one, never a partly written one.
  if (::fdatasync(out.Get()) != 0) return fail("cannot write the file to the disk", errno);
  if (!out.Close()) return fail("cannot finish writing the file", errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    return fail("cannot put the new file in place", errno);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                       std::string* error,
                                                       std::uintmax_t maxBytes) {
  Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) {
    SetError(error, "cannot open the file: " + SystemMessage(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(in.Get(), &info) != 0) {
    SetError(error, "cannot read the file: " + SystemMessage(errno));
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    SetError(error, "it is a folder, not a file");
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    SetError(error, "it is not a regular file");
    return std::nullopt;
  }
  const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    SetError(error, tooLarge);
    return std::nullopt;
  }

  // One byte more than the file is said to hold, so that a file that grows
  // while it is read is noticed and still bounded by maxBytes.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      const std::uintmax_t limit = maxBytes == UINTMAX_MAX ? maxBytes : maxBytes + 1;
      const std::uintmax_t grown = std::min<std::uintmax_t>(data.size() * 2, limit);
      data.resize(static_cast<std::size_t>(grown));
    }
    const ssize_t n = ::read(in.Get(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "cannot read the file: " + SystemMessage(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > maxBytes) {
      SetError(error, tooLarge);
      return std::nullopt;
    }
  }
  data.resize(got);
  return data;
}

}  // namespace tolvane
