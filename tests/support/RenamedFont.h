// A font no system has: a copy of a Liberation face whose names fontTools rewrites into
// a family of the test's own (python3-fonttools).
#pragma once

#include <string>

#include "support/ChildProcess.h"

namespace testsupport {

inline constexpr char kLiberationMonoFile[] = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// Writes the copy to `target`; true when fontTools made it.
inline bool MakeRenamedFont(const std::string& source, const std::string& target, const std::string& family) {
  static const char kScript[] =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "src, dst, family = sys.argv[1:4]\n"
      "font = TTFont(src)\n"
      "names = {1: family, 16: family, 4: family + ' Regular', 6: family.replace(' ', '') + '-Regular',\n"
      "         3: family + ' test copy'}\n"
      "for record in font['name'].names:\n"
      "    if record.nameID in names:\n"
      "        record.string = names[record.nameID]\n"
      "font.save(dst)\n";
  Child python("/usr/bin/python3", {"-c", kScript, source, target, family}, {});
  const std::optional<int> code = python.Wait();
  return code && *code == 0;
}

}  // namespace testsupport
