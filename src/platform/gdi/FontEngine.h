// The font engine behind the GDI text calls: turns a LOGFONT into a face file found
// through fontconfig and a FreeType-rendered font at a device size, with GDI's metrics.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/Types.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace platform::gdi {

class FontInstance;

// The file of a face and what has to be synthesised because the family lacks the style.
struct FontFaceFile {
  std::string path;
  int index = 0;
  std::string family;  // family name of the face found, UTF-8
  int weight = 400;    // weight of the face found, 100..900
  bool italic = false; // the face found is italic or oblique
  bool embolden = false;
  bool oblique = false;
  // The face stands in for a bitmap face that had a few sizes only ("MS Sans Serif"):
  // small requests snap to those sizes.
  bool rasterSizes = false;
};

class FontEngine {
 public:
  // The process-wide engine; created on first use and kept until the process ends.
  static FontEngine& Instance();

  // The family name looked for: the face name with the usual substitutes applied
  // (Arial, Times New Roman, Courier New, MS Sans Serif, System), or a generic family
  // chosen by the pitch and family bits when the face name is empty. Windows-1252 in, UTF-8 out.
  static std::string SubstituteFaceName(const LOGFONT& lf);

  // The face for a font description: family, weight (600 and above is bold) and italic.
  // Always gives a face while any font is installed; an empty path means none at all.
  FontFaceFile FindFace(const LOGFONT& lf);

  // A font ready to measure and draw on a device whose logical unit is scaleX by scaleY
  // device pixels. Instances are shared and kept in a cache; never null while any face
  // can be loaded, null otherwise.
  std::shared_ptr<FontInstance> Realize(const LOGFONT& lf, double scaleX = 1.0, double scaleY = 1.0);

  // Fonts a presentation installs for its own run (a file path on this system).
  bool AddFontFile(const std::string& path);
  bool RemoveFontFile(const std::string& path);
  // The number of faces FreeType finds in a file (0 when it is no font).
  int CountFaces(const std::string& path);

  // Library calls that create and destroy faces go through this lock.
  std::mutex& LibraryLock() { return m_libraryLock; }
  FT_Library Library() const { return m_library; }

 private:
  FontEngine();
  FontFaceFile findFaceLocked(const std::string& family, bool bold, bool italic, int pitchAndFamily);
  void dropCachesLocked();

  FT_Library m_library = nullptr;
  std::mutex m_libraryLock;
  std::mutex m_cacheLock;
  std::unordered_map<std::string, FontFaceFile> m_faces;
  // Realized fonts, most recently used first; a page object makes a new font on every
  // draw, so instances are kept alive here rather than rebuilt each time.
  std::list<std::pair<std::string, std::shared_ptr<FontInstance>>> m_instances;
  std::unordered_map<std::string, decltype(m_instances)::iterator> m_instanceIndex;
  std::vector<std::string> m_addedFiles;
};

}  // namespace platform::gdi
