/*
 * Serialises a document header by walking two tables of fields in order and leaving out those
 * newer than the header's version. The page manager's record goes between the output of the two
 * tables; it is either given as bytes or first built with WritePageManager for the same version.
 * The envelope writer bypasses the tables and wraps an already finished document behind its own
 * signature, flag and sizes. Table order is byte order, so moving a row changes the format.
 */
#include "docwriter/DocumentWriter.h"

#include <climits>

#include "docwriter/ArchiveWriter.h"

namespace docwriter {

namespace {

// A field is present from firstVersion on.
constexpr int kAlways = INT_MIN;

// Tells WriteFields which member pointer of a Field to follow. BackdropImage follows none: its
// case reads the header's image block directly.
enum class Kind { Int, String, IntList, Strings, BackdropImage };

// Only the pointer that matches kind is set. WriteFields dereferences it without a null check, so
// the two must agree. The helpers below fill the members by position, so their order here matters
// too.
struct Field {
  int firstVersion;
  Kind kind;
  int DocumentHeader::*intMember = nullptr;
  std::string DocumentHeader::*stringMember = nullptr;
  std::vector<int> DocumentHeader::*listMember = nullptr;
  std::vector<std::string> DocumentHeader::*stringsMember = nullptr;
  // Used by Kind::Strings alone; an IntList takes its length from the vector.
  size_t count = 0;
};

Field IntField(int firstVersion, int DocumentHeader::*m) { return {firstVersion, Kind::Int, m}; }
Field StringField(int firstVersion, std::string DocumentHeader::*m) {
  // The nullptr fills the intMember position so that m lands in stringMember; the helpers below
  // skip more positions the same way.
  return {firstVersion, Kind::String, nullptr, m};
}
// An int count followed by that many ints.
Field ListField(int firstVersion, std::vector<int> DocumentHeader::*m) {
  return {firstVersion, Kind::IntList, nullptr, nullptr, m};
}
// A fixed number of strings without a count.
Field StringsField(int firstVersion, std::vector<std::string> DocumentHeader::*m, size_t count) {
  return {firstVersion, Kind::Strings, nullptr, nullptr, nullptr, m, count};
}

// The header up to the page manager's record, after the signature.
const Field kStartFields[] = {
    IntField(13, &DocumentHeader::envelopeFlag),
    IntField(8, &DocumentHeader::dragByBackground),
    IntField(8, &DocumentHeader::backdropPictureMode),
    IntField(8, &DocumentHeader::backdrop),
    IntField(8, &DocumentHeader::backdropColor),
    IntField(8, &DocumentHeader::backdropPictureWidth),
    IntField(8, &DocumentHeader::backdropPictureHeight),
    IntField(8, &DocumentHeader::zOrder),
    IntField(10, &DocumentHeader::taskbarNotTopmost),
    IntField(8, &DocumentHeader::lockTaskSwitch),
    IntField(8, &DocumentHeader::backdropPicturePresent),
    {8, Kind::BackdropImage},
    StringField(kAlways, &DocumentHeader::title),
    IntField(kAlways, &DocumentHeader::caption),
    IntField(kAlways, &DocumentHeader::frame),
    IntField(kAlways, &DocumentHeader::appFlag),
    IntField(kAlways, &DocumentHeader::shapedWindow),
    StringField(7, &DocumentHeader::ignoredString1),
};

// The header after the page manager's record.
const Field kEndFields[] = {
    IntField(kAlways, &DocumentHeader::ignoredInt1),
    IntField(kAlways, &DocumentHeader::pageWidth),
    IntField(kAlways, &DocumentHeader::pageHeight),
    IntField(kAlways, &DocumentHeader::paletteFallbackMode),
    StringField(kAlways, &DocumentHeader::paletteFallbackDoc),
    StringField(kAlways, &DocumentHeader::paletteFallbackPage),
    StringsField(kAlways, &DocumentHeader::ignoredStrings3, 3),
    IntField(kAlways, &DocumentHeader::ignoredInt2),
    IntField(5, &DocumentHeader::zOrderAgain),
    IntField(5, &DocumentHeader::rememberPosition),
    StringField(5, &DocumentHeader::profileSection),
    IntField(6, &DocumentHeader::noPalette),
    IntField(9, &DocumentHeader::noBackgroundFill),
    IntField(12, &DocumentHeader::ignoredInt3),
    IntField(12, &DocumentHeader::ignoredInt4),
    IntField(13, &DocumentHeader::changeDisplayMode),
    IntField(13, &DocumentHeader::displayMode),
    IntField(13, &DocumentHeader::priority),
    ListField(14, &DocumentHeader::ignoredList1),
    ListField(14, &DocumentHeader::ignoredList2),
    StringsField(17, &DocumentHeader::ignoredStrings6, 6),
    IntField(18, &DocumentHeader::minimizeBox),
    IntField(19, &DocumentHeader::silentFlashInstall),
    IntField(19, &DocumentHeader::keptInt),
    IntField(19, &DocumentHeader::ignoredInt5),
    IntField(20, &DocumentHeader::ignoredInt6),
};

// N is deduced from the array, so a table can gain a row without a count to update.
template <size_t N>
void WriteFields(ArchiveWriter& w, const DocumentHeader& h, const Field (&fields)[N]) {
  for (const Field& f : fields) {
    // A skipped field leaves no placeholder. At version 7 the start table gives just title,
    // caption, frame, appFlag, shapedWindow and ignoredString1.
    if (h.version < f.firstVersion) continue;
    switch (f.kind) {
      case Kind::Int:
        w.Int(h.*f.intMember);
        break;
      case Kind::String:
        w.String(h.*f.stringMember);
        break;
      case Kind::IntList:
        // The count is written even for an empty list, which then takes four zero bytes.
        w.Int(static_cast<int32_t>((h.*f.listMember).size()));
        for (int v : h.*f.listMember) w.Int(v);
        break;
      case Kind::Strings:
        // Writes exactly f.count strings whatever the vector holds. With a count of 3 and one
        // entry, that entry is followed by two empty strings; entries past the count are dropped.
        for (size_t i = 0; i < f.count; ++i) {
          const auto& list = h.*f.stringsMember;
          w.String(i < list.size() ? list[i] : std::string());
        }
        break;
      case Kind::BackdropImage:
        // Both flags were written as ints by earlier rows. If either is 0 the block is left out,
        // even when it has bytes; otherwise it is copied as it is, so it must already carry its
        // own length.
        if (h.backdrop && h.backdropPicturePresent) w.Bytes(h.backdropImageBlock);
        break;
    }
  }
}

// A given signature replaces the whole string but not the version that selects the fields, so the
// two can disagree on purpose. Version 27 without one gives "ZVRStudio27", written as a length
// byte of 11 and the characters.
std::string SignatureOf(const DocumentHeader& h) {
  return h.signature.empty() ? "ZVRStudio" + std::to_string(h.version) : h.signature;
}

}  // namespace

Bytes WriteHeaderStart(const DocumentHeader& header) {
  ArchiveWriter w;
  w.String(SignatureOf(header));
  WriteFields(w, header, kStartFields);
  return w.bytes();
}

Bytes WriteHeaderEnd(const DocumentHeader& header) {
  ArchiveWriter w;
  WriteFields(w, header, kEndFields);
  return w.bytes();
}

// The record is copied without a check against header.version, so the caller must build it for the
// same layout.
Bytes WriteDocument(const DocumentHeader& header, const Bytes& pageManagerRecord) {
  Bytes out = WriteHeaderStart(header);
  out.insert(out.end(), pageManagerRecord.begin(), pageManagerRecord.end());
  Bytes end = WriteHeaderEnd(header);
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

// Takes the version from the header, so the record and the fields around it follow one layout. The
// final call passes bytes and so resolves to the overload above.
Bytes WriteDocument(const DocumentHeader& header, const PageManagerRecord& pageManager) {
  ArchiveWriter w;
  WritePageManager(w, pageManager, header.version);
  return WriteDocument(header, w.bytes());
}

// An override changes only the number written, never the payload. A 100-byte document stored raw
// gives the sizes 100 and 0, then its 100 bytes; the packed size of 0 is what marks it as
// uncompressed.
Bytes WriteEnvelope(int outerVersion, const Bytes& innerDocument, bool compress, EnvelopeSizes sizes) {
  const Bytes packed = compress ? Deflate(innerDocument) : Bytes();
  ArchiveWriter w;
  w.String("ZVRStudio" + std::to_string(outerVersion));
  // Stands right after the signature, where a header of version 13 or later has envelopeFlag.
  w.Int(1);
  w.Dword(sizes.unpacked.value_or(static_cast<uint32_t>(innerDocument.size())));
  w.Dword(sizes.packed.value_or(static_cast<uint32_t>(packed.size())));
  w.Bytes(compress ? packed : innerDocument);
  return w.bytes();
}

// The length doubles as the format mark: an empty file would give the same 0 that RawImageBlock
// starts with.
Bytes JpegImageBlock(const Bytes& jpegFile) {
  ArchiveWriter w;
  w.Int(static_cast<int32_t>(jpegFile.size())).Bytes(jpegFile);
  return w.bytes();
}

// The pixels' own length is not stored in the block.
Bytes RawImageBlock(const Bytes& rgbPixels) {
  ArchiveWriter w;
  w.Int(0).Bytes(rgbPixels);
  return w.bytes();
}

}  // namespace docwriter
