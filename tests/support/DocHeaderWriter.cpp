/*
 * Turns a DocHeader into the bytes of a document header as a given version stores it. Two tables
 * hold the fields in file order, each with the version it starts at, and WriteFields walks a table
 * and leaves out what is newer than the header's version. The page manager's record sits between
 * the two halves, so WriteDocument joins start, record and end. WriteEnvelope wraps a finished
 * document in a short outer header, and the image block functions build picture data with its
 * leading length.
 */
#include "DocHeaderWriter.h"

#include <climits>

#include "support/ArchiveWriter.h"

namespace testsupport {

namespace {

// A field is present from firstVersion on.
constexpr int kAlways = INT_MIN;

enum class Kind { Int, String, IntList, Strings, BackdropImage };

// Just the member pointer that belongs to the kind is set; WriteFields follows it unchecked, so
// kind and pointer must agree. BackdropImage uses none of them, and count matters to Strings
// alone.
struct Field {
  int firstVersion;
  Kind kind;
  int DocHeader::*intMember = nullptr;
  std::string DocHeader::*stringMember = nullptr;
  std::vector<int> DocHeader::*listMember = nullptr;
  std::vector<std::string> DocHeader::*stringsMember = nullptr;
  size_t count = 0;
};

Field IntField(int firstVersion, int DocHeader::*m) { return {firstVersion, Kind::Int, m}; }
Field StringField(int firstVersion, std::string DocHeader::*m) {
  return {firstVersion, Kind::String, nullptr, m};
}
// An int count followed by that many ints.
Field ListField(int firstVersion, std::vector<int> DocHeader::*m) {
  // The initialisers go by position: each nullptr here skips a pointer of another kind, so
  // reordering Field's members means changing these helpers too.
  return {firstVersion, Kind::IntList, nullptr, nullptr, m};
}
// A fixed number of strings without a count.
Field StringsField(int firstVersion, std::vector<std::string> DocHeader::*m, size_t count) {
  return {firstVersion, Kind::Strings, nullptr, nullptr, nullptr, m, count};
}

// The header up to the page manager's record, after the signature.
const Field kStartFields[] = {
    IntField(13, &DocHeader::envelopeFlag),
    IntField(8, &DocHeader::dragByBackground),
    IntField(8, &DocHeader::backdropPictureMode),
    IntField(8, &DocHeader::backdrop),
    IntField(8, &DocHeader::backdropColor),
    IntField(8, &DocHeader::backdropPictureWidth),
    IntField(8, &DocHeader::backdropPictureHeight),
    IntField(8, &DocHeader::zOrder),
    IntField(10, &DocHeader::taskbarNotTopmost),
    IntField(8, &DocHeader::lockTaskSwitch),
    IntField(8, &DocHeader::backdropPicturePresent),
    {8, Kind::BackdropImage},
    StringField(kAlways, &DocHeader::title),
    IntField(kAlways, &DocHeader::caption),
    IntField(kAlways, &DocHeader::frame),
    IntField(kAlways, &DocHeader::appFlag),
    IntField(kAlways, &DocHeader::shapedWindow),
    StringField(7, &DocHeader::ignoredString1),
};

// The header after the page manager's record.
const Field kEndFields[] = {
    IntField(kAlways, &DocHeader::ignoredInt1),
    IntField(kAlways, &DocHeader::pageWidth),
    IntField(kAlways, &DocHeader::pageHeight),
    IntField(kAlways, &DocHeader::paletteFallbackMode),
    StringField(kAlways, &DocHeader::paletteFallbackDoc),
    StringField(kAlways, &DocHeader::paletteFallbackPage),
    StringsField(kAlways, &DocHeader::ignoredStrings3, 3),
    IntField(kAlways, &DocHeader::ignoredInt2),
    IntField(5, &DocHeader::zOrderAgain),
    IntField(5, &DocHeader::rememberPosition),
    StringField(5, &DocHeader::profileSection),
    IntField(6, &DocHeader::noPalette),
    IntField(9, &DocHeader::noBackgroundFill),
    IntField(12, &DocHeader::ignoredInt3),
    IntField(12, &DocHeader::ignoredInt4),
    IntField(13, &DocHeader::changeDisplayMode),
    IntField(13, &DocHeader::displayMode),
    IntField(13, &DocHeader::priority),
    ListField(14, &DocHeader::ignoredList1),
    ListField(14, &DocHeader::ignoredList2),
    StringsField(17, &DocHeader::ignoredStrings6, 6),
    IntField(18, &DocHeader::minimizeBox),
    IntField(19, &DocHeader::silentFlashInstall),
    IntField(19, &DocHeader::keptInt),
    IntField(19, &DocHeader::ignoredInt5),
    IntField(20, &DocHeader::ignoredInt6),
};

// N is deduced from the table, so a field can be added to a table without changing a length
// elsewhere. Its place in the table is its place in the file.
template <size_t N>
void WriteFields(ArchiveWriter& w, const DocHeader& h, const Field (&fields)[N]) {
  for (const Field& f : fields) {
    // For version 9, fields starting at 8 or 9 are written and those starting at 10 or later are
    // skipped. No version is below kAlways.
    if (h.version < f.firstVersion) continue;
    switch (f.kind) {
      case Kind::Int:
        w.Int(h.*f.intMember);
        break;
      case Kind::String:
        w.String(h.*f.stringMember);
        break;
      case Kind::IntList:
        // An empty list still writes its count, 0.
        w.Int(static_cast<int32_t>((h.*f.listMember).size()));
        for (int v : h.*f.listMember) w.Int(v);
        break;
      case Kind::Strings:
        for (size_t i = 0; i < f.count; ++i) {
          const auto& list = h.*f.stringsMember;
          // The number of strings is fixed, so a short list is filled up with empty ones and a
          // long one is cut: with count 3, {"a"} gives "a", "", "".
          w.String(i < list.size() ? list[i] : std::string());
        }
        break;
      case Kind::BackdropImage:
        // The block depends on two ints written earlier in the same table. When either is 0,
        // nothing is written here, not even a length.
        if (h.backdrop && h.backdropPicturePresent) w.Bytes(h.backdropImageBlock);
        break;
    }
  }
}

// Version 13 gives "ZVRStudio13" unless the header brings its own signature. That changes the text
// alone: the fields still follow h.version.
std::string SignatureOf(const DocHeader& h) {
  return h.signature.empty() ? "ZVRStudio" + std::to_string(h.version) : h.signature;
}

}  // namespace

Bytes WriteHeaderStart(const DocHeader& header) {
  ArchiveWriter w;
  w.String(SignatureOf(header));
  WriteFields(w, header, kStartFields);
  return w.bytes();
}

Bytes WriteHeaderEnd(const DocHeader& header) {
  ArchiveWriter w;
  WriteFields(w, header, kEndFields);
  return w.bytes();
}

// The record goes in byte for byte, so a test can pass one it has changed or cut short.
Bytes WriteDocument(const DocHeader& header, const Bytes& pageManagerRecord) {
  Bytes out = WriteHeaderStart(header);
  out.insert(out.end(), pageManagerRecord.begin(), pageManagerRecord.end());
  Bytes end = WriteHeaderEnd(header);
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

Bytes WriteDocument(const DocHeader& header, const PageManagerSpec& pageManager) {
  ArchiveWriter w;
  // The record is written for the header's version, so that both parts of the document agree.
  WritePageManager(w, pageManager, header.version);
  return WriteDocument(header, w.bytes());
}

// The given sizes replace just the two numbers, never the bytes, so a test can make them disagree
// with the data. Without compression the document is stored as it is, and the packed size defaults
// to 0 because packed stays empty.
Bytes WriteEnvelope(int outerVersion, const Bytes& innerDocument, bool compress, EnvelopeSizes sizes) {
  const Bytes packed = compress ? Deflate(innerDocument) : Bytes();
  ArchiveWriter w;
  w.String("ZVRStudio" + std::to_string(outerVersion));
  // Stands where kStartFields has envelopeFlag, right after the signature.
  w.Int(1);
  w.Dword(sizes.unpacked.value_or(static_cast<uint32_t>(innerDocument.size())));
  w.Dword(sizes.packed.value_or(static_cast<uint32_t>(packed.size())));
  w.Bytes(compress ? packed : innerDocument);
  return w.bytes();
}

Bytes JpegImageBlock(const Bytes& jpegFile) {
  ArchiveWriter w;
  w.Int(static_cast<int32_t>(jpegFile.size())).Bytes(jpegFile);
  return w.bytes();
}

Bytes RawImageBlock(const Bytes& rgbPixels) {
  ArchiveWriter w;
  // The 0 takes the place of the JPEG length; the pixels follow with no size of their own.
  w.Int(0).Bytes(rgbPixels);
  return w.bytes();
}

}  // namespace testsupport
