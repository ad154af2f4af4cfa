// The pieces of the C run-time whose results scripts and documents depend on,
// with the behaviour of the Windows run-time rather than glibc's, and the run-time
// calls that the standard C library lacks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// 15-bit pseudo-random numbers, 0..32767: state = state * 214013 + 2531011,
// result is bits 16..30. The state is per process and starts as after CrtSrand(1).
int CrtRand();
void CrtSrand(unsigned int seed);
inline constexpr int kCrtRandMax = 32767;

// Decimal number reading: leading blanks, a sign, digits with one optional point,
// then an exponent mark e, E, d or D with an optional sign and digits.
// Hex, "inf" and "nan" are not numbers here. Overflow gives +-infinity, underflow 0.
double CrtStrtod(const char* text, const char** end);
double CrtAtof(const char* text);
// Leading blanks, a sign and decimal digits; saturates at the int range.
int CrtAtoi(const char* text);

// What sprintf(buf, "%.15g", v) writes with the Windows run-time. Its exponent has at
// least three digits ("1e+020", "1.5e-005", "1e-099") where the C library here writes
// two ("1e+20"), and infinities and NaNs read "1.#INF", "-1.#INF", "1.#QNAN", "-1.#IND"
// (the negative default NaN), "-1.#QNAN" and "1.#SNAN" where here they read "inf" and
// "nan". The decimal mark is always a point, whatever the locale.
std::string CrtFormatG15(double v);

// Truncation toward zero that saturates at the int range (NaN gives 0).
int SaturateToInt(double v);

// fseek with a 64-bit offset (fseek's is a long): 0 on success, as fseek. A position
// past the end is allowed, as fseek allows it.
int CrtFseeki64(std::FILE* stream, int64_t offset, int origin);

}  // namespace platform
