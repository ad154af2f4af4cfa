// Writes the framework archive's primitives: the bytes every record of a document is made of.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace docwriter {

class ArchiveWriter {
 public:
  ArchiveWriter& Int(int32_t v) { return Dword(static_cast<uint32_t>(v)); }
  ArchiveWriter& Dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ArchiveWriter& Word(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  ArchiveWriter& Byte(uint8_t v) {
    m_bytes.push_back(v);
    return *this;
  }
  ArchiveWriter& Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  // The counted string: one length byte, or 0xFF and a 16-bit length, or 0xFF 0xFFFF and a 32-bit length.
  ArchiveWriter& String(const std::string& s) {
    const size_t n = s.size();
    if (n < 0xFF) {
      Byte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFF) {
      Byte(0xFF).Word(static_cast<uint16_t>(n));
    } else {
      Byte(0xFF).Word(0xFFFF).Dword(static_cast<uint32_t>(n));
    }
    return Bytes(s.data(), n);
  }
  ArchiveWriter& Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
    return *this;
  }
  ArchiveWriter& Bytes(const std::vector<uint8_t>& v) { return Bytes(v.data(), v.size()); }

  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  std::vector<uint8_t>& bytes() { return m_bytes; }
  size_t size() const { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace docwriter
