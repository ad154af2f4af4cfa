// Glue between the image library and libjpeg: the error manager's replaced methods,
// the memory data source, and the copying of decoded rows and header facts.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/ImageThreadState.h"

// libjpeg's standard error manager followed by the jump buffer the exit method
// returns through.
struct JpegErrorManager {
  jpeg_error_mgr m_pub;
  std::jmp_buf m_jump;
};

// Fatal errors: format, show when the thread asked for message boxes, send to the
// debugger output, and jump back to the decode.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);
// Warnings and trace messages: to the debugger output, and a message box when the
// process-wide flag is set.
void JpegOutputMessage(j_common_ptr cinfo);
void SetJpegMessageBox(BYTE bFlag);

// Reads the whole block as one buffer; neither copies nor frees it. Data that ends
// early is followed by end-of-image markers, with a warning each time.
void JpegMemorySource(j_decompress_ptr cinfo, const BYTE* pData, UINT nSize);
boolean JpegMemoryFillInput(j_decompress_ptr cinfo);
void JpegMemorySkipInput(j_decompress_ptr cinfo, long nCount);
void JpegMemoryNoOp(j_decompress_ptr cinfo);

// Appends the text of every saved marker to the thread's comment list.
void CollectJpegComments(j_decompress_ptr cinfo, ImageThreadState* pState);
void CopyJpegDensity(j_decompress_ptr cinfo, ImageThreadState* pState);

// Writes each grey value g of one decoded row as g, g, g into row nRow of the picture.
void JpegGrayRowToRgb(const JSAMPLE* pRow, JDIMENSION nWidth, BYTE* pPicture, JDIMENSION nRow);
