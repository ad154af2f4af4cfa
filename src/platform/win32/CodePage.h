// Text is 8-bit Windows-1252 inside the player; UTF-8 where it meets Linux.
#pragma once

#include <string>

namespace platform {

std::string Cp1252ToUtf8(const std::string& text);
// Characters that Windows-1252 has no byte for, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(const std::string& text);
// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char c);

}  // namespace platform
