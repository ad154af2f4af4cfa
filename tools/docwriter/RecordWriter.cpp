/*
 * Turns page-manager, page and object records into the bytes of a chosen format version. Each
 * record type has a table of rows, and WriteRows emits those whose version and condition hold.
 * Control runs from the page manager to its pages, from a page to its objects, and from there to
 * pictures and scripts, with the version handed down to where layouts differ. Everything appends
 * to the caller's one ArchiveWriter, so the order of rows and calls is the format. Optional
 * overrides let a declared count or length differ from the data that follows.
 */
#include "docwriter/RecordWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace docwriter {

namespace {

// Stands where a raw picture has its width, so a raw picture exactly this wide could not be told
// from an encoded one.
constexpr int32_t kEncodedMarker = 600000;
// Stands where a page background has its JPEG length. It exceeds the int32 maximum of 2147483647,
// so it needs Dword and cannot equal a non-negative int length.
constexpr uint32_t kCompressedMarker = 4000000000u;

// The override replaces only the declared count. Three points with an override of 5 give the int 5
// followed by just six coordinates.
void Points(ArchiveWriter& w, const std::vector<std::array<int32_t, 2>>& pts, std::optional<int32_t> count = {}) {
  w.Int(count.value_or(static_cast<int32_t>(pts.size())));
  for (const auto& p : pts) w.Int(p[0]).Int(p[1]);
}

// Gives the length to declare; the callers still write the full data, whatever it says.
int32_t Length(const PictureRecord& p, size_t actual) {
  return p.declaredLength.value_or(static_cast<int32_t>(actual));
}

// One row of a record layout: written when the version is at least minVersion
// and the condition (if any) holds.
template <class Record>
struct Row {
  int minVersion;
  // Null means no condition. These are plain function pointers, so the lambdas in the tables
  // cannot capture anything.
  bool (*when)(const Record&);
  void (*write)(ArchiveWriter&, const Record&, int version);
};

// Both tests must pass, and a row that fails leaves no bytes behind. The version is also passed to
// the row, for differences inside it.
template <class Record, size_t N>
void WriteRows(ArchiveWriter& w, const Row<Record> (&rows)[N], const Record& record, int version) {
  for (const auto& row : rows)
    if (version >= row.minVersion && (!row.when || row.when(record))) row.write(w, record, version);
}

// Runs only for objects whose copy is 0; any other object has none of these bytes, not even the
// slot flags.
void WriteImages(ArchiveWriter& w, const ObjectRecord& o, int v) {
  for (int32_t f : o.flags) w.Int(f);
  for (uint32_t c : o.colors) w.Dword(c);
  for (const auto& slot : o.slots) {
    // An empty slot is just the int 0; a filled one is 1 and then the picture.
    w.Int(slot ? 1 : 0);
    if (slot) WriteObjectPicture(w, *slot);
  }
  for (int32_t off : o.offsets) w.Int(off);
  // Fixed filler that does not come from the record; the six ints below are the same.
  w.String("a").String("b").String("c");
  for (int i = 0; i < 6; ++i) w.Int(-7);
  // From version 21 on. The mask is written with savedMask set, which drops the leading marker and
  // makes a Raw picture throw.
  if (v > 20) {
    w.Int(o.savedMask ? 1 : 0);
    if (o.savedMask) WriteObjectPicture(w, *o.savedMask, true);
  }
}

// A row's place is its position in the bytes, not its age: the row for version 2 stands between
// rows for version 0. Put a new row where its bytes belong.
const Row<ObjectRecord> kObjectRows[] = {
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) { for (const auto& s : o.actionParams) w.String(s); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.Int(o.action); }},
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       // The extra -1 comes before the kind. The three scripts it goes with are written by a much
       // later row, from version 4 on.
       if (o.withFirstScripts) w.Int(-1);
       w.Int(o.kind);
     }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { for (int32_t r : o.rect) w.Int(r); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.String(o.name); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { for (int32_t p : o.params) w.Int(p); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.String(o.hoverTarget).String(o.clickTarget); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.Int(o.hoverAction).Int(o.clickAction); }},
    {2, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.String(o.secondTarget).Int(o.secondAction); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.Int(o.clickable).Int(o.copy); }},
    {0, [](const ObjectRecord& o) { return o.copy == 0; }, WriteImages},
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int v) {
       // Only this polygon's count can be overridden; basePolygon, present from version 22,
       // declares its true size.
       Points(w, o.polygon, o.polygonCountOverride);
       if (v > 21) {
         Points(w, o.basePolygon);
         w.Int(o.baseSize[0]).Int(o.baseSize[1]);
       }
     }},
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       w.Int(o.hidden).Int(o.hiddenInitially).Int(o.drawn);
       for (int32_t opt : o.options) w.Int(opt);
     }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.Double(o.opacity); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.Int(o.useMask).Dword(o.clr4); }},
    {0, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.String(o.text); }},
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       // An override changes the count alone; every name in members is still written.
       w.Int(o.memberCountOverride.value_or(static_cast<int32_t>(o.members.size())));
       for (const auto& m : o.members) w.String(m);
     }},
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       for (int32_t f : o.font) w.Int(f);
       for (uint8_t b : o.fontBytes) w.Byte(b);
       w.String(o.faceName);
     }},
    {0, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       w.Int(o.metafile ? 1 : 0);
       if (o.metafile) WriteMetafile(w, *o.metafile);
     }},
    {4, [](const ObjectRecord& o) { return o.withFirstScripts; },
     [](ArchiveWriter& w, const ObjectRecord& o, int) { for (int i = 0; i < 3; ++i) WriteScript(w, o.scripts[i]); }},
    {7, [](const ObjectRecord& o) { return o.kind == 16; },
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       w.Int(o.gifTimerId).Int(static_cast<int32_t>(o.gif.size())).Bytes(o.gif);
     }},
    {12, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       // With the flag at 0 the text is left out, even if the record holds one.
       w.Int(o.tooltipFlag);
       if (o.tooltipFlag) w.String(o.tooltip);
     }},
    {15, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       // Scripts 3 and 4 come with version 15 and script 5 with 16, without a condition, whereas
       // scripts 0 to 2 depend on withFirstScripts.
       WriteScript(w, o.scripts[3]);
       WriteScript(w, o.scripts[4]);
     }},
    {16, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { WriteScript(w, o.scripts[5]); }},
    {23, nullptr,
     [](ArchiveWriter& w, const ObjectRecord& o, int) {
       // Bytes and four-byte values alternate without padding, so the row is 22 bytes: 12 from
       // this line and 10 from the next.
       w.Byte(o.stretched).Int(o.view[0]).Int(o.view[1]).Byte(o.scrollBars).Byte(o.dragScroll).Byte(o.zoomed);
       w.Int(o.zoom).Byte(o.keepAspect).Byte(o.opaque).Dword(o.background);
     }},
    {24, nullptr, [](ArchiveWriter& w, const ObjectRecord& o, int) { w.Byte(o.centered); }},
};

void WriteWipe(ArchiveWriter& w, const WipeMaskRecord& m) {
  w.Int(m.width).Int(m.height);
  const int32_t size = m.declaredSize.value_or(static_cast<int32_t>(m.mask.size()));
  w.Int(size);
  // Tests the declared size, so an override of 0 ends the record here even when the mask has
  // bytes.
  if (size == 0) return;
  if (m.packed) {
    const auto packed = Deflate(m.mask);
    w.Int(static_cast<int32_t>(packed.size())).Bytes(packed);
  } else {
    // A packed size of 0 marks the mask as stored uncompressed.
    w.Int(0).Bytes(m.mask);
  }
}

// The background's presence flag and its picture are separate rows, with firstPageBackground
// written between them.
const Row<PageRecord> kPageRows[] = {
    {0, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { w.String(p.name).Int(0).String("").Int(0); }},
    {0, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { w.Int(p.cursor); }},
    {0, nullptr,
     [](ArchiveWriter& w, const PageRecord& p, int) { w.Int(p.background ? 1 : 0).Int(p.firstPageBackground); }},
    {0, [](const PageRecord& p) { return p.background.has_value(); },
     [](ArchiveWriter& w, const PageRecord& p, int) { WritePageBackground(w, *p.background); }},
    {0, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { w.Dword(p.color).Int(p.tile).Int(0); }},
    {0, nullptr,
     [](ArchiveWriter& w, const PageRecord& p, int v) {
       // This count has no override, unlike the page and member counts.
       w.Int(static_cast<int32_t>(p.objects.size()));
       for (const auto& o : p.objects) WriteObject(w, o, v);
     }},
    {0, nullptr,
     [](ArchiveWriter& w, const PageRecord& p, int) { w.String(p.transitionPlugin).String("x").String("y"); }},
    {0, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { w.Int(p.masterBackground).Int(0).Int(0).Int(0); }},
    {0, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { w.Int(p.transitionType).Int(p.transitionDuration); }},
    {4, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { WriteScript(w, p.enterScript); }},
    {11, nullptr,
     [](ArchiveWriter& w, const PageRecord& p, int) {
       WriteWipe(w, p.wipe);
       w.Int(p.stretch).Int(p.invert);
       for (int i = 0; i < 5; ++i) w.Int(0);
     }},
    {19, nullptr, [](ArchiveWriter& w, const PageRecord& p, int) { WriteScript(w, p.exitScript); }},
};

const Row<PageManagerRecord> kManagerRows[] = {
    {0, nullptr,
     [](ArchiveWriter& w, const PageManagerRecord& m, int v) {
       // Counts only the entries of pages. The master page and master layer, from version 3 on,
       // follow the polygon as two full pages without a count or flag.
       w.Int(m.pageCountOverride.value_or(static_cast<int32_t>(m.pages.size())));
       for (const auto& p : m.pages) WritePage(w, p, v);
     }},
    {0, nullptr, [](ArchiveWriter& w, const PageManagerRecord& m, int) { Points(w, m.polygon); }},
    {3, nullptr,
     [](ArchiveWriter& w, const PageManagerRecord& m, int v) {
       WritePage(w, m.masterPage, v);
       WritePage(w, m.masterLayer, v);
     }},
    {0, nullptr, [](ArchiveWriter& w, const PageManagerRecord&, int) { w.String("s1").String("s2").String("s3"); }},
    {0, nullptr,
     [](ArchiveWriter& w, const PageManagerRecord& m, int) {
       w.Int(m.shapeMask ? 1 : 0);
       if (m.shapeMask)
         w.Int(m.shapeMask->width).Int(m.shapeMask->height).Int(static_cast<int32_t>(m.shapeMask->bytes.size()))
             .Bytes(m.shapeMask->bytes);
       // Outside the if, so the five zeros follow with or without a mask.
       for (int i = 0; i < 5; ++i) w.Int(0);
     }},
    {7, nullptr, [](ArchiveWriter& w, const PageManagerRecord& m, int v) { WriteEmbeddedFiles(w, m.files, v); }},
};

}  // namespace

const char* EncodingName(PixelEncoding e) {
  switch (e) {
    case PixelEncoding::Raw: return "Raw";
    case PixelEncoding::Zlib: return "Zlib";
    case PixelEncoding::ZlibStored: return "ZlibStored";
    case PixelEncoding::Jpeg: return "Jpeg";
    case PixelEncoding::JpegZero: return "JpegZero";
    case PixelEncoding::CompressedZero: return "CompressedZero";
    case PixelEncoding::EncodedRaw: return "EncodedRaw";
    case PixelEncoding::UnknownFormat: return "UnknownFormat";
  }
  // Reached by a value without a case above; a new encoding needs its own.
  return "?";
}

// Builds a one-line script with the mark as its target, so the script can be recognised after
// reading.
ScriptRecord MarkedScript(const std::string& mark) {
  ScriptLineRecord line;
  line.type = 5;
  line.target = mark;
  line.argument = "arg";
  line.argCount = 1;
  return {line};
}

// Each byte is 7 more than the last, modulo 256: seed 250 gives 250, 1, 8. As 7 is odd, the
// pattern repeats only after 256 bytes.
std::vector<uint8_t> PatternBytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
  return out;
}

// Sets three bytes per pixel, so 4 by 2 gives 24. It does not fill jpeg, which the Jpeg encoding
// reads instead of pixels.
PictureRecord Pixels(PixelEncoding encoding, int32_t w, int32_t h, uint8_t seed) {
  PictureRecord p;
  p.encoding = encoding;
  p.width = w;
  p.height = h;
  // The cast comes first so that the product is computed in size_t and not in int32_t.
  p.pixels = PatternBytes(static_cast<size_t>(w) * h * 3, seed);
  return p;
}

// compressBound gives the worst-case size that compress needs as its buffer. Even empty input
// yields a non-empty zlib stream, so a packed size of 0 stays free to mean uncompressed.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
  uLongf len = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(len);
  if (compress(out.data(), &len, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK)
    throw std::runtime_error("compress failed");
  // compress has replaced the capacity in len with the real length; without this cut, unused bytes
  // would be written as data.
  out.resize(len);
  return out;
}

// The closing -1 is written even for an empty script, which is therefore eight bytes: 0 and -1.
void WriteScript(ArchiveWriter& w, const ScriptRecord& script) {
  w.Int(static_cast<int32_t>(script.size()));
  for (const auto& l : script) {
    w.Int(l.type).String(l.target).String(l.argument).String(l.limit).String(l.aux);
    w.Int(l.aux1).Int(l.argCount).Int(l.aux2).Int(l.aux3).Int(0);
  }
  w.Int(-1);
}

// A fixed 24-byte header, then the size and bytes of emf. The casts keep the low 16 bits of each
// edge, so -1 is written as FF FF.
void WriteMetafile(ArchiveWriter& w, const MetafileRecord& m) {
  w.Dword(0x9AC6CDD7u).Word(0);
  w.Word(static_cast<uint16_t>(m.left)).Word(static_cast<uint16_t>(m.top));
  w.Word(static_cast<uint16_t>(m.right)).Word(static_cast<uint16_t>(m.bottom));
  w.Word(m.unitsPerInch).Dword(0).Word(0).Word(0);
  w.Int(static_cast<int32_t>(m.emf.size())).Bytes(m.emf);
}

void WritePageBackground(ArchiveWriter& w, const PictureRecord& p) {
  if (p.encoding == PixelEncoding::Raw) {
    w.Int(p.width).Int(p.height).Bytes(p.pixels);
    return;
  }
  // The marker takes the place where the raw form above has its width; the real size follows it.
  w.Int(kEncodedMarker).Int(p.width).Int(p.height);
  switch (p.encoding) {
    case PixelEncoding::Zlib: {
      const auto packed = Deflate(p.pixels);
      // The declared length is that of the packed bytes, whereas an object picture declares the
      // unpacked length as well.
      w.Dword(kCompressedMarker).Int(Length(p, packed.size())).Bytes(packed);
      break;
    }
    case PixelEncoding::Jpeg:
      w.Int(Length(p, p.jpeg.size())).Bytes(p.jpeg);
      break;
    case PixelEncoding::JpegZero:
      // A length of 0 with the pixels after it; the case below does the same behind the compressed
      // marker.
      w.Int(0).Bytes(p.pixels);
      break;
    case PixelEncoding::CompressedZero:
      w.Dword(kCompressedMarker).Int(0).Bytes(p.pixels);
      break;
    default:
      // Reached for ZlibStored, EncodedRaw and UnknownFormat. The marker and size are already in w
      // by then, so its contents are incomplete after the throw.
      throw std::logic_error("no such page background encoding");
  }
}

void WriteObjectPicture(ArchiveWriter& w, const PictureRecord& p, bool savedMask) {
  if (p.encoding == PixelEncoding::Raw) {
    // A saved mask has no leading marker, so nothing would tell a raw one from an encoded one.
    if (savedMask) throw std::logic_error("slot 3 is always encoded");
    w.Int(p.width).Int(p.height).Bytes(p.pixels);
    return;
  }
  if (!savedMask) w.Int(kEncodedMarker);
  w.Int(p.width).Int(p.height);
  switch (p.encoding) {
    case PixelEncoding::Zlib: {
      const auto packed = Deflate(p.pixels);
      // Writes format 0, the unpacked length, the packed length and the data. An override changes
      // only the unpacked length.
      w.Int(0).Int(Length(p, p.pixels.size())).Int(static_cast<int32_t>(packed.size())).Bytes(packed);
      break;
    }
    case PixelEncoding::ZlibStored:
      // The same format 0, but a packed length of 0 says that the pixels follow uncompressed.
      w.Int(0).Int(Length(p, p.pixels.size())).Int(0).Bytes(p.pixels);
      break;
    case PixelEncoding::Jpeg:
      w.Int(1).Int(Length(p, p.jpeg.size())).Bytes(p.jpeg);
      break;
    case PixelEncoding::JpegZero:
      w.Int(1).Int(0).Bytes(p.pixels);
      break;
    case PixelEncoding::EncodedRaw:
      // No length is written; only the width and height before it give the size of the pixels.
      w.Int(2).Bytes(p.pixels);
      break;
    case PixelEncoding::UnknownFormat:
      // Nothing follows the format number, neither length nor pixels.
      w.Int(p.format);
      break;
    default:
      // CompressedZero ends here, as it exists only for page backgrounds.
      throw std::logic_error("no such object picture encoding");
  }
}

void WriteObject(ArchiveWriter& w, const ObjectRecord& object, int version) {
  WriteRows(w, kObjectRows, object, version);
}

void WritePage(ArchiveWriter& w, const PageRecord& page, int version) { WriteRows(w, kPageRows, page, version); }

void WriteEmbeddedFile(ArchiveWriter& w, const EmbeddedFileRecord& f, int version) {
  w.Int(f.kind);
  const auto size = static_cast<int32_t>(f.data.size());
  // Before version 11 there is no packed size and f.packed is ignored. Ten bytes are written as 10
  // and the data at version 10, but as 10, 0 and the data at version 11 when not packed.
  if (version < 11) {
    w.Int(size).Bytes(f.data);
  } else if (size == 0) {
    // An empty file has no packed size from version 11 on, so its name follows this 0 directly.
    w.Int(0);
  } else if (f.packed) {
    const auto packed = Deflate(f.data);
    w.Int(size).Int(static_cast<int32_t>(packed.size())).Bytes(packed);
  } else {
    w.Int(size).Int(0).Bytes(f.data);
  }
  // The name comes last in every branch, after data of varying length.
  w.String(f.name);
}

void WriteEmbeddedFiles(ArchiveWriter& w, const std::vector<EmbeddedFileRecord>& files, int version) {
  w.Int(static_cast<int32_t>(files.size()));
  for (const auto& f : files) WriteEmbeddedFile(w, f, version);
}

void WritePageManager(ArchiveWriter& w, const PageManagerRecord& manager, int version) {
  WriteRows(w, kManagerRows, manager, version);
}

}  // namespace docwriter
