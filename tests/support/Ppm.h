// Binary PPM pictures (P6, maxval 255) as ImageMagick writes them: the reference
// renderings that drawing tests compare with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace testsupport {

struct Ppm {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  COLORREF At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// Empty (width 0) when the file is missing or is no such picture.
inline Ppm ReadPpm(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
  Ppm p;
  const std::string header(d.begin(), d.begin() + static_cast<long>(std::min<size_t>(d.size(), 32)));
  int maxval = 0, consumed = 0;
  if (std::sscanf(header.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &consumed) == 3 && maxval == 255) {
    const size_t start = static_cast<size_t>(consumed) + 1;
    if (d.size() >= start + static_cast<size_t>(p.width) * p.height * 3) {
      p.rgb.assign(d.begin() + static_cast<long>(start), d.end());
      return p;
    }
  }
  return Ppm{};
}

}  // namespace testsupport
