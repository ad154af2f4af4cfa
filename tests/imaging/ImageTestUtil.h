// Helpers shared by the image library's tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/ImageLib.h"
#include "imaging/ImageThreadStateHolder.h"
#include "platform/win32/Debug.h"
#include "platform/win32/GlobalMemory.h"

namespace imgtest {

inline std::string DataPath(const std::string& rel) { return std::string(ZVR_TEST_DATA) + "/" + rel; }

inline std::vector<BYTE> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A binary PGM (P5) or PPM (P6) with maxval 255, as RGB triples.
struct Pnm {
  int width = 0;
  int height = 0;
  std::vector<BYTE> rgb;
};

inline Pnm ReadPnm(const std::string& path) {
  std::vector<BYTE> f = ReadFile(path);
  Pnm p;
  size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < f.size()) {
      if (f[pos] == '#') {
        while (pos < f.size() && f[pos] != '\n') ++pos;
      } else if (std::isspace(f[pos])) {
        ++pos;
      } else {
        break;
      }
    }
    while (pos < f.size() && !std::isspace(f[pos])) t += static_cast<char>(f[pos++]);
    return t;
  };
  const std::string magic = token();
  p.width = std::stoi(token());
  p.height = std::stoi(token());
  const int maxval = std::stoi(token());
  if (maxval != 255) return Pnm{};
  ++pos;  // the single blank after maxval
  const size_t n = static_cast<size_t>(p.width) * p.height;
  if (magic == "P6" && f.size() >= pos + n * 3) {
    p.rgb.assign(f.begin() + static_cast<long>(pos), f.begin() + static_cast<long>(pos + n * 3));
  } else if (magic == "P5" && f.size() >= pos + n) {
    for (size_t i = 0; i < n; ++i) p.rgb.insert(p.rgb.end(), 3, f[pos + i]);
  } else {
    return Pnm{};
  }
  return p;
}

// Takes a picture handle from the library: copies its bytes and frees it.
inline std::vector<BYTE> TakePicture(HGLOBAL h) {
  std::vector<BYTE> out;
  if (!h) return out;
  const SIZE_T n = GlobalSize(h);
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
  if (p) out.assign(p, p + n);
  GlobalUnlock(h);
  GlobalFree(h);
  return out;
}

inline int LastError() { return GetImageThreadState()->m_nLastError; }

// Collects what is sent to the debugger output while it lives.
class DebugCapture {
 public:
  DebugCapture() {
    m_old = platform::SetDebugOutputHook([this](const char* s) {
      std::lock_guard<std::mutex> g(m_lock);
      m_text += s;
    });
  }
  ~DebugCapture() { platform::SetDebugOutputHook(std::move(m_old)); }
  std::string Text() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_text;
  }

 private:
  std::mutex m_lock;
  std::string m_text;
  platform::DebugOutputHook m_old;
};

// Installs a progress callback on the calling thread for the test's length.
class ProgressScope {
 public:
  explicit ProgressScope(ImageProgressProc proc) : m_old(GetImageThreadState()->m_pfnProgress) {
    GetImageThreadState()->m_pfnProgress = proc;
  }
  ~ProgressScope() { GetImageThreadState()->m_pfnProgress = m_old; }

 private:
  ImageProgressProc m_old;
};

}  // namespace imgtest
