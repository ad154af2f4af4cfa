/*
 * Resolves a LOGFONT in two cached steps: a substituted family name goes through fontconfig to a
 * face file, and that file with size and style goes to a shared FontInstance. Both caches and the
 * list of added files are guarded by m_cacheLock, while m_libraryLock covers opening and closing
 * FreeType faces. Creating or dropping an instance under the cache lock takes the library lock as
 * well, so the order is cache lock first, and code holding the library lock must not ask for the
 * cache lock. Adding or removing a font file empties both caches.
 */
#include "platform/gdi/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gdi/FontInstance.h"
#include "platform/win32/CodePage.h"

namespace platform::gdi {

namespace {

// Upper limit of the instance cache; fonts pushed out live on while someone holds them.
constexpr size_t kKeptInstances = 64;

// The Liberation faces have the advance widths of Arial, Times New Roman and Courier New, so text
// set for those keeps its line lengths.
const char kSans[] = "Liberation Sans";
const char kSerif[] = "Liberation Serif";
const char kMono[] = "Liberation Mono";
const char kLastResort[] = "DejaVu Sans";

// Changes A to Z alone, whatever the locale, so bytes above 0x7F in Windows-1252 or UTF-8 names
// pass through intact.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string faceNameOf(const LOGFONT& lf) {
  // The field may lack its terminator when filled carelessly; never read past it.
  const char* end = static_cast<const char*>(std::memchr(lf.lfFaceName, 0, LF_FACESIZE));
  std::string name(lf.lfFaceName, end ? static_cast<size_t>(end - lf.lfFaceName) : LF_FACESIZE);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A name of spaces only counts as no name, which sends SubstituteFaceName to the generic family.
  size_t first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

// The generic family asked for by the pitch and family bits of an unnamed font.
const char* genericFamily(int pitchAndFamily) {
  // The high four bits are the family and the low two the pitch. 0x12 gives serif, 0x01 gives mono
  // through its pitch, and 0 gives sans.
  switch (pitchAndFamily & 0xF0) {
    case 0x10:  // roman
      return kSerif;
    case 0x30:  // modern
      return kMono;
    default:
      break;
  }
  return (pitchAndFamily & 3) == 1 ? kMono : kSans;  // fixed pitch
}

}  // namespace

FontEngine& FontEngine::Instance() {
  // Never destroyed: fonts held by static objects may outlive any ordered shut-down.
  static FontEngine* engine = new FontEngine();
  return *engine;
}

FontEngine::FontEngine() {
  FcInit();
  // A null library is the mark of failure: Realize then returns null and CountFaces 0, while
  // FindFace still works because it needs fontconfig alone.
  if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
}

std::string FontEngine::SubstituteFaceName(const LOGFONT& lf) {
  const std::string name = faceNameOf(lf);
  if (name.empty()) return genericFamily(lf.lfPitchAndFamily);
  static const struct {
    const char* name;
    const char* family;
  } kSubstitutes[] = {
      {"arial", kSans},
      {"times new roman", kSerif},
      {"courier new", kMono},
      {"ms sans serif", kSans},
      {"system", kSans},
  };
  // The names in the table must be lower case, since the comparison is made against the lowered
  // name.
  const std::string lower = lowerAscii(name);
  for (const auto& s : kSubstitutes)
    if (lower == s.name) return s.family;
  return Cp1252ToUtf8(name);
}

FontFaceFile FontEngine::FindFace(const LOGFONT& lf) {
  std::lock_guard<std::mutex> lock(m_cacheLock);
  FontFaceFile face =
      findFaceLocked(SubstituteFaceName(lf), lf.lfWeight >= 600, lf.lfItalic != 0, lf.lfPitchAndFamily);
  // Set on the copy after the lookup, not in the cached entry: "Arial" and "MS Sans Serif" both
  // become Liberation Sans and share that entry, but only the latter snaps to fixed sizes.
  face.rasterSizes = lowerAscii(faceNameOf(lf)) == "ms sans serif";
  return face;
}

// The caller must hold m_cacheLock. A search that finds nothing is cached too, as a face with an
// empty path, until the caches are dropped.
FontFaceFile FontEngine::findFaceLocked(const std::string& family, bool bold, bool italic, int pitchAndFamily) {
  // Bold italic Arial with no family bits gives "liberation sans|bi|Liberation Sans". The generic
  // family is part of the key because it is the fallback in the pattern and can change the match.
  const std::string key = lowerAscii(family) + (bold ? "|b" : "|") + (italic ? "i|" : "|") +
                          genericFamily(pitchAndFamily);
  auto found = m_faces.find(key);
  if (found != m_faces.end()) return found->second;

  FontFaceFile face;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Faces we can be sure of follow the one asked for, so that an unknown name lands
  // on a face of the same kind rather than on whatever the configuration prefers.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(genericFamily(pitchAndFamily)));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kLastResort));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Fontconfig needs both substitutions made on the pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The strings belong to the match, so they are copied before it is destroyed.
      face.path = reinterpret_cast<const char*>(file);
      int index = 0;
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
      FcChar8* matchedFamily = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily)
        face.family = reinterpret_cast<const char*>(matchedFamily);
      int weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      // Turns fontconfig's own scale into 100..900, for instance its bold, 200, into 700, so that
      // the comparison with 600 below holds.
      face.weight = FcWeightToOpenType(weight);
      int slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      face.italic = slant != FC_SLANT_ROMAN;
      // Bold or slant is synthesised only where the family has no such face; doing it to a face
      // that is already bold would thicken it twice.
      face.embolden = bold && face.weight < 600;
      face.oblique = italic && !face.italic;
    }
    FcPatternDestroy(match);
  }
  m_faces.emplace(key, face);
  return face;
}

std::shared_ptr<FontInstance> FontEngine::Realize(const LOGFONT& lf, double scaleX, double scaleY) {
  if (!m_library) return nullptr;
  std::lock_guard<std::mutex> lock(m_cacheLock);
  FontFaceFile face =
      findFaceLocked(SubstituteFaceName(lf), lf.lfWeight >= 600, lf.lfItalic != 0, lf.lfPitchAndFamily);
  if (face.path.empty()) return nullptr;
  face.rasterSizes = lowerAscii(faceNameOf(lf)) == "ms sans serif";

  char numbers[200];
  std::snprintf(numbers, sizeof numbers, "|%d|%d%d%d|%ld|%ld|%ld|%ld|%d%d%d|%d|%.9g|%.9g", face.index, face.embolden,
                face.oblique, face.rasterSizes, static_cast<long>(lf.lfHeight), static_cast<long>(lf.lfWidth),
                static_cast<long>(lf.lfEscapement), static_cast<long>(lf.lfWeight), lf.lfItalic != 0,
                lf.lfUnderline != 0, lf.lfStrikeOut != 0, lf.lfQuality, scaleX, scaleY);
  // The path is joined on outside the fixed buffer, so a long one cannot cut off the numbers.
  const std::string key = face.path + numbers;
  auto it = m_instanceIndex.find(key);
  if (it != m_instanceIndex.end()) {
    // Splicing moves the entry to the front without invalidating the iterator held in the index.
    m_instances.splice(m_instances.begin(), m_instances, it->second);
    return it->second->second;
  }
  std::shared_ptr<FontInstance> instance = FontInstance::Create(face, lf, scaleX, scaleY);
  // A failure is not remembered, so the next request tries to open the file again.
  if (!instance) return nullptr;
  m_instances.emplace_front(key, instance);
  m_instanceIndex[key] = m_instances.begin();
  if (m_instances.size() > kKeptInstances) {
    // The index entry goes first, because its key is read from the list node that pop_back
    // destroys.
    m_instanceIndex.erase(m_instances.back().first);
    m_instances.pop_back();
  }
  return instance;
}

bool FontEngine::AddFontFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_cacheLock);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) return false;
  m_addedFiles.push_back(path);
  // Names that fell back to another face may match the new file now, so earlier answers cannot be
  // kept.
  dropCachesLocked();
  return true;
}

bool FontEngine::RemoveFontFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_cacheLock);
  auto it = std::find(m_addedFiles.begin(), m_addedFiles.end(), path);
  if (it == m_addedFiles.end()) return false;
  // Takes out one entry, so a path added twice stays installed until it is removed twice.
  m_addedFiles.erase(it);
  // Fontconfig can only forget all application fonts at once: add back the others.
  FcConfigAppFontClear(nullptr);
  for (const std::string& other : m_addedFiles)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(other.c_str()));
  dropCachesLocked();
  return true;
}

int FontEngine::CountFaces(const std::string& path) {
  if (!m_library) return 0;
  std::lock_guard<std::mutex> lock(m_libraryLock);
  FT_Face face = nullptr;
  // Face index -1 asks FreeType just for the number of faces in the file; the handle still has to
  // be closed.
  if (FT_New_Face(m_library, path.c_str(), -1, &face) != 0 || face == nullptr) return 0;
  const int faces = static_cast<int>(face->num_faces);
  FT_Done_Face(face);
  return faces;
}

// The caller must hold m_cacheLock. Instances in use elsewhere survive through their shared
// pointers; the others are destroyed here and take the library lock.
void FontEngine::dropCachesLocked() {
  m_faces.clear();
  m_instanceIndex.clear();
  m_instances.clear();
}

}  // namespace platform::gdi
