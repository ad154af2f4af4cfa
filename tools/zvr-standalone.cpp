// Builds a stand-alone presentation: the player's executable followed by a document
// image and the trailer that tells the player where its document is, whether one
// instance only may run and the name that instances share.
//
//   zvr-standalone --player PLAYER --document DOC.zvd [--one-instance] [--mutex NAME] -o OUT
//   zvr-standalone --player PLAYER --from SHOW.exe [--one-instance|--several-instances]
//                  [--mutex NAME] -o OUT
//
// With --from, the document image and trailer come from an existing stand-alone
// presentation (one made for Windows, say), which then plays with this player; its
// one-instance setting and mutex name are kept unless an option replaces them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "player/StandaloneTrailer.h"

namespace {

using Bytes = std::vector<char>;

int Fail(const std::string& text) {
  std::fprintf(stderr, "zvr-standalone: %s\n", text.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zvr-standalone --player PLAYER (--document DOC.zvd | --from SHOW.exe)\n"
               "                      [--one-instance | --several-instances] [--mutex NAME] -o OUTPUT\n");
  return 2;
}

// The whole of a regular file, or nullopt with the reason in `why`. Folders, devices
// and pipes are refused before anything is read from them; a pipe is opened without
// waiting for a writer.
std::optional<Bytes> ReadRegularFile(const std::string& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    why = !known ? std::strerror(errno) : S_ISDIR(st.st_mode) ? "it is a folder, not a regular file" : "not a regular file";
    close(fd);
    return std::nullopt;
  }
  Bytes bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buf, buf + got);
  }
  close(fd);
  return bytes;
}

// The document's first bytes: a one-byte length, then the product word.
bool LooksLikeDocument(const Bytes& doc) {
  static const char kWord[] = "ZVRStudio";
  const size_t n = sizeof kWord - 1;
  return doc.size() > n && static_cast<unsigned char>(doc[0]) >= n && std::memcmp(doc.data() + 1, kWord, n) == 0;
}

// A stand-alone file's trailer, when it has a valid one.
std::optional<CStandaloneTrailer> TrailerOf(const Bytes& file) {
  CMemFile mem(file.data(), file.size());
  CStandaloneTrailer trailer;
  if (trailer.Read(mem) != CStandaloneTrailer::TRAILER_OK) return std::nullopt;
  return trailer;
}

}  // namespace

int main(int argc, char** argv) {
  std::string player, document, from, output;
  std::optional<bool> oneInstance;
  std::optional<std::string> mutexName;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--player" && value(player)) continue;
    if (arg == "--document" && value(document)) continue;
    if (arg == "--from" && value(from)) continue;
    if ((arg == "-o" || arg == "--output") && value(output)) continue;
    if (arg == "--mutex" && value(text)) {
      mutexName = text;
      continue;
    }
    if (arg == "--one-instance") {
      oneInstance = true;
      continue;
    }
    if (arg == "--several-instances") {
      oneInstance = false;
      continue;
    }
    return Usage();
  }
  if (player.empty() || output.empty() || document.empty() == from.empty()) return Usage();
  if (mutexName && mutexName->size() > CStandaloneTrailer::kMutexNameSize)
    return Fail("the mutex name has more than 38 characters");

  std::string why;
  std::optional<Bytes> exe = ReadRegularFile(player, why);
  if (!exe) return Fail("cannot read the player " + player + ": " + why);
  if (exe->empty()) return Fail("the player " + player + " is empty");
  // A player that is itself a stand-alone presentation gives only its executable part.
  if (std::optional<CStandaloneTrailer> old = TrailerOf(*exe)) exe->resize(old->m_nImageStart);

  Bytes image;
  std::vector<BYTE> trailer;
  if (!document.empty()) {
    std::optional<Bytes> doc = ReadRegularFile(document, why);
    if (!doc) return Fail("cannot read the document " + document + ": " + why);
    if (!LooksLikeDocument(*doc)) return Fail(document + " is not a ZVD document");
    if (doc->size() > UINT32_MAX - CStandaloneTrailer::kCountedFields) return Fail("the document is too large");
    image = std::move(*doc);
    trailer = CStandaloneTrailer::Build(oneInstance.value_or(false), mutexName.value_or(""),
                                        static_cast<uint32_t>(image.size()));
  } else {
    std::optional<Bytes> whole = ReadRegularFile(from, why);
    if (!whole) return Fail("cannot read the presentation " + from + ": " + why);
    std::optional<CStandaloneTrailer> source = TrailerOf(*whole);
    if (!source || source->m_dwLength < CStandaloneTrailer::kCountedFields)
      return Fail(from + " is not a stand-alone presentation");
    const size_t start = source->m_nImageStart;
    const size_t length = source->m_dwLength - CStandaloneTrailer::kCountedFields;
    image.assign(whole->begin() + static_cast<std::ptrdiff_t>(start),
                 whole->begin() + static_cast<std::ptrdiff_t>(start + length));
    if (oneInstance || mutexName) {
      trailer = CStandaloneTrailer::Build(oneInstance.value_or(source->m_bOneInstance != FALSE),
                                          mutexName.value_or(source->m_strMutexName),
                                          static_cast<uint32_t>(image.size()));
    } else {
      // The trailer as it was, byte for byte.
      trailer.assign(whole->end() - static_cast<std::ptrdiff_t>(CStandaloneTrailer::kSize), whole->end());
    }
  }

  const std::string temp = output + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(exe->data(), static_cast<std::streamsize>(exe->size()));
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(trailer.data()), static_cast<std::streamsize>(trailer.size()));
    if (!out.flush()) {
      std::remove(temp.c_str());
      return Fail("cannot write " + output);
    }
  }
  if (chmod(temp.c_str(), 0755) != 0 || std::rename(temp.c_str(), output.c_str()) != 0) {
    std::remove(temp.c_str());
    return Fail("cannot write " + output);
  }
  return 0;
}
