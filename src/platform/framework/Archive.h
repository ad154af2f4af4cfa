// The framework's files and its loading archive: little-endian primitives and the
// counted string, read from a disk file or from memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CFileException : public std::exception {
 public:
  enum { none = 0, generic, fileNotFound, badPath, accessDenied, endOfFile };
  explicit CFileException(int cause, std::string file = {}) : m_cause(cause), m_strFileName(std::move(file)) {}
  const char* what() const noexcept override { return "file error"; }
  int m_cause;
  std::string m_strFileName;
};

class CArchiveException : public std::exception {
 public:
  enum { none = 0, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause, std::string file = {}) : m_cause(cause), m_strFileName(std::move(file)) {}
  const char* what() const noexcept override { return "archive error"; }
  int m_cause;
  std::string m_strFileName;
};

// A readable source of bytes with a length and a position.
class CFile {
 public:
  enum OpenFlags { modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002, modeCreate = 0x1000 };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  virtual ~CFile() = default;
  // Returns the number of bytes read; fewer than asked only at the end.
  virtual UINT Read(void* buf, UINT count) = 0;
  virtual uint64_t GetLength() const = 0;
  virtual uint64_t GetPosition() const = 0;
  virtual uint64_t Seek(int64_t offset, UINT from) = 0;
  virtual void Close() {}
  const std::string& GetFilePath() const { return m_strFilePath; }

 protected:
  std::string m_strFilePath;
};

// A file on disk, opened by its Unix path. Only regular files open: a folder, a FIFO or
// a device is a file that cannot be opened, and no open waits.
class CDiskFile : public CFile {
 public:
  CDiskFile() = default;
  ~CDiskFile() override;
  CDiskFile(const CDiskFile&) = delete;
  CDiskFile& operator=(const CDiskFile&) = delete;
  // Opens for reading; returns false when the file cannot be opened.
  bool Open(const std::string& unixPath);
  // Opens for writing, creating the file when it is missing (mode 0666 less the umask):
  // at its end when appending, else emptied first. Returns false when it cannot be opened.
  bool OpenForWriting(const std::string& unixPath, bool append);
  // Writes all the bytes at the current position; false when the system refuses some.
  bool Write(const void* buf, size_t count);
  UINT Read(void* buf, UINT count) override;
  uint64_t GetLength() const override;
  uint64_t GetPosition() const override;
  uint64_t Seek(int64_t offset, UINT from) override;
  void Close() override;

 private:
  FILE* m_fp = nullptr;
  uint64_t m_length = 0;
};

// Bytes in memory; the memory is not owned unless handed over with Attach.
class CMemFile : public CFile {
 public:
  CMemFile() = default;
  CMemFile(const void* data, size_t size) { SetBuffer(data, size); }
  void SetBuffer(const void* data, size_t size);
  void Attach(std::vector<BYTE> owned);
  UINT Read(void* buf, UINT count) override;
  uint64_t GetLength() const override { return m_size; }
  uint64_t GetPosition() const override { return m_pos; }
  uint64_t Seek(int64_t offset, UINT from) override;

 private:
  std::vector<BYTE> m_owned;
  const BYTE* m_data = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;
};

// The loading archive. Every read that cannot be satisfied throws
// CArchiveException(endOfFile); the storing direction is never used by the player.
class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CArchive(CFile* file, UINT mode, int bufSize = 4096);
  bool IsLoading() const { return m_nMode == load; }
  bool IsStoring() const { return m_nMode == store; }
  CFile* GetFile() const { return m_pFile; }
  // Reads up to count bytes and returns how many were read.
  UINT Read(void* buf, UINT count);
  // Reads exactly count bytes or throws.
  void ReadExact(void* buf, size_t count);
  // Bytes between the read position and the end of the file.
  uint64_t BytesLeft() const;
  void Flush() {}
  void Close() {}

  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(SHORT& v);
  CArchive& operator>>(LONG& v);
  CArchive& operator>>(DWORD& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(float& v);
  // The counted string: one length byte; 0xFF then a 16-bit length; 0xFF, 0xFFFF
  // then a 32-bit length. A length beyond the bytes left is the end-of-file error.
  CArchive& operator>>(std::string& s);

  int32_t ReadInt();
  std::string ReadString();

 private:
  [[noreturn]] void ThrowEof() const;
  CFile* m_pFile;
  UINT m_nMode;
};
