// Text is 8-bit Windows-1252 inside the player; UTF-8 where it meets Linux.
#pragma once

#include <string>

namespace platform {

std::string Cp1252ToUtf8(const std::string& text);
// Characters that Windows-1252 has no byte for, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(const std::string& text);
// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char c);

// Case folding of Windows-1252 text, as the system's lower-casing does it: ASCII
// letters, the accented Latin letters 0xC0..0xDE (not 0xD7) and the pairs
// S/Z/OE/Y with caron or diaeresis. Other bytes are unchanged.
unsigned char Cp1252ToLower(unsigned char c);
std::string Cp1252Lower(const std::string& text);
bool Cp1252EqualNoCase(const std::string& a, const std::string& b);

}  // namespace platform
