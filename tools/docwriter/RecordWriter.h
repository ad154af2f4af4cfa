// Writes the document records that the page model reads, from plain structs of
// their values: the page manager, pages with each background encoding, objects with
// each picture encoding, metafiles, GIF data, scripts and embedded files. Every
// record is written for a given document version from a table of its layout,
// leaving out the rows that version does not have. DocumentWriter.h wraps
// WritePageManager in the document header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "docwriter/ArchiveWriter.h"

namespace docwriter {

// ---- scripts ----

struct ScriptLineRecord {
  int type = 0;
  std::string target, argument, limit, aux;
  int aux1 = 0, argCount = 0, aux2 = 0, aux3 = 0;
};
using ScriptRecord = std::vector<ScriptLineRecord>;

// A script of one command line whose target tells it apart from others.
ScriptRecord MarkedScript(const std::string& mark);

// ---- pictures ----

enum class PixelEncoding {
  Raw,            // no marker: width, height, raw pixels
  Zlib,           // encoded: zlib data (object format 0 with a packed length; page: compressed marker)
  ZlibStored,     // object format 0 with packed length 0: raw bytes after the two sizes
  Jpeg,           // encoded: a JPEG file (object format 1; page: plain length)
  JpegZero,       // encoded with length 0: raw pixels follow (object format 1; page: plain length 0)
  CompressedZero, // page only: the compressed marker, then length 0 and raw pixels
  EncodedRaw,     // object format 2: raw pixels
  UnknownFormat,  // object: the format int `format`, nothing else
};

// The encoding's name, for test names and messages.
const char* EncodingName(PixelEncoding encoding);
inline void PrintTo(PixelEncoding e, std::ostream* os) { *os << EncodingName(e); }

struct PictureRecord {
  PixelEncoding encoding = PixelEncoding::Raw;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height x 3 (or whatever a test wants stored)
  std::vector<uint8_t> jpeg;    // the file for the Jpeg encoding
  // Replaces the stored length of an encoded block (zlib unpacked size s, JPEG length n).
  std::optional<int32_t> declaredLength;
  int32_t format = 7;  // for UnknownFormat
};

// A picture of w x h pixels whose bytes count up from seed.
PictureRecord Pixels(PixelEncoding encoding, int32_t w, int32_t h, uint8_t seed = 1);
std::vector<uint8_t> PatternBytes(size_t n, uint8_t seed);
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes);

// ---- metafile ----

struct MetafileRecord {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t unitsPerInch = 0;
  std::vector<uint8_t> emf;
};

// ---- objects ----

struct ObjectRecord {
  std::array<std::string, 5> actionParams;
  int32_t action = 0;
  int32_t kind = 1;
  // Scripts 0 to 2 are written (with a negative kind first) when this is set.
  bool withFirstScripts = false;
  std::array<ScriptRecord, 6> scripts;
  std::array<int32_t, 4> rect{0, 0, 10, 10};
  std::string name = "obj";
  std::array<int32_t, 5> params{};
  std::string hoverTarget, clickTarget;
  int32_t hoverAction = 0, clickAction = 0;
  std::string secondTarget;
  int32_t secondAction = 0;
  int32_t clickable = 0, copy = 0;
  std::array<int32_t, 3> flags{};
  std::array<uint32_t, 3> colors{0xFFFFFF, 0, 0xFFFFFF};
  std::array<std::optional<PictureRecord>, 3> slots;
  std::array<int32_t, 4> offsets{};  // hover x, y, pressed x, y
  std::optional<PictureRecord> savedMask;  // slot 3 (versions above 20); an encoded encoding
  std::vector<std::array<int32_t, 2>> polygon;
  std::vector<std::array<int32_t, 2>> basePolygon;
  std::array<int32_t, 2> baseSize{};
  int32_t hidden = 0, hiddenInitially = 0, drawn = 1;
  std::array<int32_t, 6> options{};
  double opacity = 0.5;
  int32_t useMask = 0;
  uint32_t clr4 = 0;
  std::string text;
  std::vector<std::string> members;
  std::optional<int32_t> memberCountOverride;
  std::optional<int32_t> polygonCountOverride;
  std::array<int32_t, 5> font{20, 0, 0, 0, 400};  // height, width, escapement, orientation, weight
  std::array<uint8_t, 8> fontBytes{0, 0, 0, 0, 0, 0, 0, 32};
  std::string faceName = "Arial";
  std::optional<MetafileRecord> metafile;
  int32_t gifTimerId = 10;
  std::vector<uint8_t> gif;  // for kind 16
  int32_t tooltipFlag = 0;
  std::string tooltip;
  uint8_t stretched = 1;
  std::array<int32_t, 2> view{};
  uint8_t scrollBars = 1, dragScroll = 1, zoomed = 1;
  int32_t zoom = 100;
  uint8_t keepAspect = 0, opaque = 0;
  uint32_t background = 0xC0C0C0;
  uint8_t centered = 0;
};

// ---- pages ----

struct WipeMaskRecord {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> mask;  // empty: a block of size 0
  bool packed = false;
  std::optional<int32_t> declaredSize;
};

struct PageRecord {
  std::string name = "Page 1";
  int32_t cursor = 0;
  std::optional<PictureRecord> background;
  int32_t firstPageBackground = 0;
  uint32_t color = 0xFFFFFF;
  int32_t tile = 0;
  std::vector<ObjectRecord> objects;
  std::string transitionPlugin;
  int32_t masterBackground = 0;
  int32_t transitionType = 0, transitionDuration = 500;
  ScriptRecord enterScript, exitScript;
  WipeMaskRecord wipe;
  int32_t stretch = 1, invert = 0;
};

// ---- embedded files ----

struct EmbeddedFileRecord {
  int32_t kind = 10;
  std::string name;
  std::vector<uint8_t> data;
  bool packed = true;  // versions from 11: zlib data (else raw after a packed size of 0)
};

// ---- page manager ----

struct ShapeMaskRecord {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

struct PageManagerRecord {
  std::vector<PageRecord> pages;
  std::optional<int32_t> pageCountOverride;
  std::vector<std::array<int32_t, 2>> polygon;
  PageRecord masterPage = Named("Master Page 000");
  PageRecord masterLayer = Named("Master Layer 000");

  static PageRecord Named(const std::string& name) {
    PageRecord p;
    p.name = name;
    return p;
  }
  std::optional<ShapeMaskRecord> shapeMask;
  std::vector<EmbeddedFileRecord> files;
};

void WriteScript(ArchiveWriter& w, const ScriptRecord& script);
void WriteMetafile(ArchiveWriter& w, const MetafileRecord& metafile);
// The background picture of a page (width field onward).
void WritePageBackground(ArchiveWriter& w, const PictureRecord& picture);
// One picture slot of an object (width field onward), or slot 3 when savedMask.
void WriteObjectPicture(ArchiveWriter& w, const PictureRecord& picture, bool savedMask = false);
void WriteObject(ArchiveWriter& w, const ObjectRecord& object, int version);
void WritePage(ArchiveWriter& w, const PageRecord& page, int version);
void WriteEmbeddedFile(ArchiveWriter& w, const EmbeddedFileRecord& file, int version);
void WriteEmbeddedFiles(ArchiveWriter& w, const std::vector<EmbeddedFileRecord>& files, int version);
void WritePageManager(ArchiveWriter& w, const PageManagerRecord& manager, int version);

}  // namespace docwriter
