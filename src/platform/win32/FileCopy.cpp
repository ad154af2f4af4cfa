/*
 * Copies a regular file by way of a temporary file beside the target, and makes single folders.
 * The source is opened and checked first, then the target path is worked out and compared with it,
 * all before anything is written. The bytes then go to the temporary file, which a rename puts in
 * the target's place, or which is deleted if a later step fails.
 */
#include "platform/win32/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/win32/PathView.h"

namespace platform {

namespace {

// write may take only part of the data, so the loop goes on from where it stopped; a call
// interrupted by a signal is tried again.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// "/a/b" gives "/a", "/b" gives "/", and a name without a slash gives ".", the current folder.
std::string FolderOf(const std::string& unixPath) {
  const size_t slash = unixPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : unixPath.substr(0, slash);
}

// A new file of a name nobody has in the folder, opened for writing; -1 on failure.
int CreateTemporary(const std::string& folder, std::string* path) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "/.copy-%016llx.tmp", static_cast<unsigned long long>(random()));
    *path = folder + name;
    // O_EXCL makes the call fail if the name is taken, and only that failure leads to another
    // random name; other errors end the search at once.
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

CopyResult CopyFileOver(const std::string& winSource, const std::string& winTarget) {
  const std::optional<std::string> source = ResolveWindowsPath(winSource);
  if (!source) return CopyResult::NotRegular;
  // O_NONBLOCK: opening a FIFO does not wait for a writer; it is refused below.
  const int in = ::open(source->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return CopyResult::NotRegular;
  struct stat from {};
  if (::fstat(in, &from) != 0 || !S_ISREG(from.st_mode)) {
    ::close(in);
    return CopyResult::NotRegular;
  }
  const std::optional<std::string> target = ToUnixPathForCreate(winTarget);
  if (!target) {
    ::close(in);
    return CopyResult::Failed;
  }
  struct stat to {};
  // A failing stat is no error here: the target usually does not exist yet.
  if (::stat(target->c_str(), &to) == 0) {
    // Device and inode number together identify a file, whatever path led to it.
    if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
      ::close(in);
      return CopyResult::SameFile;
    }
    if (S_ISDIR(to.st_mode)) {
      ::close(in);
      return CopyResult::Failed;
    }
  }
  std::string temporary;
  const int out = CreateTemporary(FolderOf(*target), &temporary);
  if (out < 0) {
    ::close(in);
    return CopyResult::Failed;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Below 0 is a read error, which spoils the copy; 0 is the end of the file.
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // The permission bits are a courtesy: a folder that refuses them still takes the copy.
  if (ok) (void)::fchmod(out, from.st_mode & 0777);
  // close can still report a failed write, so it must succeed before the rename.
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), target->c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temporary.c_str());
    return CopyResult::Failed;
  }
  return CopyResult::Copied;
}

bool MakeFolder(const std::string& winPath) {
  const std::optional<std::string> path = ToUnixPathForCreate(winPath);
  return path && ::mkdir(path->c_str(), 0777) == 0;
}

}  // namespace platform
