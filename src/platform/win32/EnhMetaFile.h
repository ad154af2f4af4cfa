// Enhanced metafiles: a picture made of drawing records, replayed onto a device
// context with the same drawing code as everything else.
#pragma once

#include "platform/win32/Gdi.h"

// A metafile from the bytes that GetEnhMetaFileBits produces: they are copied and
// checked (header record, signature, sizes); null when they do not form a metafile.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
BOOL DeleteEnhMetaFile(HENHMETAFILE hemf);
// Plays the records into the rectangle (logical units of hdc): the picture frame of
// the header is scaled to fill it, and an inverted rectangle mirrors the picture.
// The context's state is the same afterwards; its clip region bounds the drawing.
// FALSE when a handle is not live or the playback ended at a damaged record.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* rect);
