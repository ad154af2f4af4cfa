// Writes whole documents of any format version: the document header around a
// page-manager record, and the compressed envelope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docwriter/RecordWriter.h"

namespace docwriter {

using Bytes = std::vector<uint8_t>;

// Every field of the header, with the values a document saved by a current
// authoring tool would hold by default. Fields marked "ignored" are read and
// thrown away by the player; tests give them odd values to show they are skipped.
struct DocumentHeader {
  int version = 27;
  // The signature string; empty means "ZVRStudio" followed by the version.
  std::string signature;
  int envelopeFlag = 0;

  int dragByBackground = 1;
  int backdropPictureMode = 0;
  int backdrop = 0;
  int backdropColor = 0;
  int backdropPictureWidth = 0;
  int backdropPictureHeight = 0;
  int zOrder = 0;
  int taskbarNotTopmost = 0;
  int lockTaskSwitch = 0;
  int backdropPicturePresent = 0;
  // The image block written when the backdrop is on and its picture present
  // (see JpegImageBlock and RawImageBlock).
  Bytes backdropImageBlock;

  std::string title = "Untitled";
  int caption = 0;
  int frame = 0;
  int appFlag = 0;
  int shapedWindow = 0;
  std::string ignoredString1;

  int ignoredInt1 = 0;
  int pageWidth = 100;
  int pageHeight = 100;
  int paletteFallbackMode = 0;
  std::string paletteFallbackDoc;
  std::string paletteFallbackPage;
  std::vector<std::string> ignoredStrings3 = {"", "", ""};
  int ignoredInt2 = 0;
  int zOrderAgain = 0;
  int rememberPosition = 0;
  std::string profileSection = "ZVR";
  int noPalette = 1;
  int noBackgroundFill = 0;
  int ignoredInt3 = 0;
  int ignoredInt4 = 0;
  int changeDisplayMode = 0;
  int displayMode = 0;
  int priority = 1;
  std::vector<int> ignoredList1;
  std::vector<int> ignoredList2;
  std::vector<std::string> ignoredStrings6 = {"", "", "", "", "", ""};
  int minimizeBox = 1;
  int silentFlashInstall = 0;
  int keptInt = 0;
  int ignoredInt5 = 0;
  int ignoredInt6 = 0;
};

// The header as the reader of a given version expects it, with the page
// manager's record in its middle. For versions of 13 and
// later envelopeFlag is written as given; a set flag is followed by nothing here
// (WriteEnvelope writes the whole envelope).
Bytes WriteDocument(const DocumentHeader& header, const Bytes& pageManagerRecord);
// The same with the page manager's record written from its values for header.version.
Bytes WriteDocument(const DocumentHeader& header, const PageManagerRecord& pageManager = {});

// Only the part of the header before the page manager's record, and only the
// part after it: for tests that build the middle by hand.
Bytes WriteHeaderStart(const DocumentHeader& header);
Bytes WriteHeaderEnd(const DocumentHeader& header);

// A document that is an envelope: the signature for outerVersion, the flag, the
// unpacked size, the packed size and the inner document, compressed with zlib or
// stored raw. The sizes can be overridden to build damaged envelopes.
struct EnvelopeSizes {
  std::optional<uint32_t> unpacked;
  std::optional<uint32_t> packed;
};
Bytes WriteEnvelope(int outerVersion, const Bytes& innerDocument, bool compress, EnvelopeSizes sizes = {});

// The backdrop image block: n and n bytes of a JPEG file, or 0 and raw pixels.
Bytes JpegImageBlock(const Bytes& jpegFile);
Bytes RawImageBlock(const Bytes& rgbPixels);

}  // namespace docwriter
