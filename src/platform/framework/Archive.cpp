/*
 * Reads bytes from a disk file or from memory through one interface and builds little-endian
 * values from them. The extraction operators get their bytes through ReadExact, which throws when
 * the data ends early, so a value is either complete or never delivered. The archive buffers
 * nothing itself: the position lives in the file it was given, so using that file directly between
 * two extractions also moves the archive. The file is borrowed and has to outlive the archive.
 */
#include "platform/framework/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>

CDiskFile::~CDiskFile() { Close(); }

bool CDiskFile::Open(const std::string& unixPath) {
  Close();
  // Only regular files: a folder opens on Linux and reports an enormous length, and
  // opening a FIFO would wait for a writer. Non-blocking until the file is checked.
  int fd = open(unixPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Once fdopen succeeds the stream owns the descriptor and Close releases both; before that, each
  // failure path has to close fd itself.
  m_fp = fdopen(fd, "rb");
  if (!m_fp) {
    close(fd);
    return false;
  }
  m_strFilePath = unixPath;
  // The length is taken once, at opening; GetLength, and BytesLeft with it, does not follow a file
  // that grows later.
  m_length = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

bool CDiskFile::OpenForWriting(const std::string& unixPath, bool append) {
  Close();
  // Non-blocking, so that a FIFO without a reader fails at once instead of waiting for
  // one; the file is emptied only once it is known to be a regular file.
  int fd = open(unixPath.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!append && ftruncate(fd, 0) != 0)) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  m_fp = fdopen(fd, append ? "ab" : "wb");
  if (!m_fp) {
    close(fd);
    return false;
  }
  m_strFilePath = unixPath;
  m_length = append && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

bool CDiskFile::Write(const void* buf, size_t count) {
  if (!m_fp) return false;
  return std::fwrite(buf, 1, count, m_fp) == count;
}

UINT CDiskFile::Read(void* buf, UINT count) {
  if (!m_fp || count == 0) return 0;
  return static_cast<UINT>(std::fread(buf, 1, count, m_fp));
}

uint64_t CDiskFile::GetLength() const { return m_length; }

uint64_t CDiskFile::GetPosition() const {
  if (!m_fp) return 0;
  off_t p = ftello(m_fp);
  return p > 0 ? static_cast<uint64_t>(p) : 0;
}

uint64_t CDiskFile::Seek(int64_t offset, UINT from) {
  if (!m_fp) throw CFileException(CFileException::generic, m_strFilePath);
  // Any value other than begin and current counts from the end, where a negative offset goes back
  // into the file.
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  if (fseeko(m_fp, static_cast<off_t>(offset), whence) != 0)
    throw CFileException(CFileException::badPath, m_strFilePath);
  return GetPosition();
}

void CDiskFile::Close() {
  if (m_fp) std::fclose(m_fp);
  // The null pointer makes a repeated Close harmless, which the destructor and both open methods
  // rely on. The path and the length keep their last values.
  m_fp = nullptr;
}

void CMemFile::SetBuffer(const void* data, size_t size) {
  m_owned.clear();
  m_data = static_cast<const BYTE*>(data);
  // A null block gets size 0, so Read never copies from it.
  m_size = data ? size : 0;
  m_pos = 0;
}

void CMemFile::Attach(std::vector<BYTE> owned) {
  m_owned = std::move(owned);
  // Pointer and size come from the member, because the move has emptied the parameter.
  m_data = m_owned.data();
  m_size = m_owned.size();
  m_pos = 0;
}

UINT CMemFile::Read(void* buf, UINT count) {
  // Seek keeps m_pos at or below m_size, so this subtraction cannot wrap.
  size_t left = m_size - m_pos;
  size_t n = count < left ? count : left;
  if (n) std::memcpy(buf, m_data + m_pos, n);
  m_pos += n;
  return static_cast<UINT>(n);
}

uint64_t CMemFile::Seek(int64_t offset, UINT from) {
  const uint64_t base = from == begin ? 0 : from == current ? m_pos : m_size;
  uint64_t np;
  if (offset < 0) {
    // Negating as unsigned also works for the smallest int64_t, whose signed negation would
    // overflow. From position 10, an offset of -3 gives 7, while -11 throws and leaves the
    // position alone.
    const uint64_t back = 0 - static_cast<uint64_t>(offset);
    if (back > base) throw CFileException(CFileException::badPath, m_strFilePath);
    np = base - back;
  } else {
    // Past the end the position stays at the end; the base never lies past it.
    const uint64_t room = m_size - base;
    // Comparing with the room left avoids an overflowing sum: with size 100 and base 90, an offset
    // of 20 exceeds the room of 10 and ends at 100.
    np = static_cast<uint64_t>(offset) >= room ? m_size : base + static_cast<uint64_t>(offset);
  }
  m_pos = static_cast<size_t>(np);
  return m_pos;
}

CArchive::CArchive(CFile* file, UINT mode, int /*bufSize*/) : m_pFile(file), m_nMode(mode) {}

void CArchive::ThrowEof() const {
  throw CArchiveException(CArchiveException::endOfFile, m_pFile ? m_pFile->GetFilePath() : std::string());
}

UINT CArchive::Read(void* buf, UINT count) {
  if (!m_pFile) return 0;
  UINT total = 0;
  auto* out = static_cast<BYTE*>(buf);
  while (total < count) {
    UINT n = m_pFile->Read(out + total, count - total);
    if (n == 0) break;
    total += n;
  }
  return total;
}

void CArchive::ReadExact(void* buf, size_t count) {
  auto* out = static_cast<BYTE*>(buf);
  while (count > 0) {
    // Read counts in UINT, so a larger size_t request goes in pieces of at most 1 GiB. When a
    // piece falls short, the bytes before it are already consumed.
    UINT chunk = count > 0x40000000u ? 0x40000000u : static_cast<UINT>(count);
    if (Read(out, chunk) != chunk) ThrowEof();
    out += chunk;
    count -= chunk;
  }
}

uint64_t CArchive::BytesLeft() const {
  if (!m_pFile) return 0;
  uint64_t len = m_pFile->GetLength(), pos = m_pFile->GetPosition();
  // A disk file can be positioned past its end, where the bare subtraction would wrap to a huge
  // count.
  return pos < len ? len - pos : 0;
}

CArchive& CArchive::operator>>(BYTE& v) {
  ReadExact(&v, 1);
  return *this;
}

CArchive& CArchive::operator>>(WORD& v) {
  BYTE b[2];
  ReadExact(b, 2);
  v = static_cast<WORD>(b[0] | (b[1] << 8));
  return *this;
}

CArchive& CArchive::operator>>(SHORT& v) {
  WORD w;
  *this >> w;
  v = static_cast<SHORT>(w);
  return *this;
}

CArchive& CArchive::operator>>(DWORD& v) {
  BYTE b[4];
  ReadExact(b, 4);
  // Each byte is widened before its shift, so the top one never reaches the sign bit of an int.
  v = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
      (static_cast<DWORD>(b[3]) << 24);
  return *this;
}

CArchive& CArchive::operator>>(LONG& v) {
  DWORD d;
  *this >> d;
  v = static_cast<LONG>(d);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  BYTE b[8];
  ReadExact(b, 8);
  uint64_t bits = 0;
  // Starts with the highest byte, so b[0] ends in the low eight bits whatever the host's byte
  // order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  std::memcpy(&v, &bits, 8);
  return *this;
}

CArchive& CArchive::operator>>(float& v) {
  DWORD d;
  *this >> d;
  std::memcpy(&v, &d, 4);
  return *this;
}

CArchive& CArchive::operator>>(std::string& s) {
  BYTE b;
  *this >> b;
  uint64_t len = b;
  // The bytes FF 2C 01 announce 300 characters. A length of 255 itself needs this longer form,
  // since FF is the marker.
  if (b == 0xFF) {
    WORD w;
    *this >> w;
    len = w;
    if (w == 0xFFFF) {
      DWORD d;
      *this >> d;
      len = d;
    }
  }
  // Checked before the resize, so a false 32-bit length cannot make the string allocate gigabytes.
  if (len > BytesLeft()) ThrowEof();
  s.resize(static_cast<size_t>(len));
  if (len) ReadExact(s.data(), static_cast<size_t>(len));
  return *this;
}

int32_t CArchive::ReadInt() {
  LONG v;
  *this >> v;
  return v;
}

std::string CArchive::ReadString() {
  std::string s;
  *this >> s;
  return s;
}
