/*
 * Connects libjpeg to the image library for the length of a decode. The error handlers send
 * libjpeg's messages to the debugger output and optional message boxes, and a fatal one jumps back
 * to the decoder's setjmp. The memory source feeds the caller's block through callbacks. Once the
 * header is read, comments and density go into the thread's state; grey rows are widened as they
 * arrive.
 */
#include "imaging/JpegGlue.h"

#include <atomic>
#include <cstring>

#include "imaging/ImageThreadStateHolder.h"
#include "platform/win32/Debug.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"

namespace {

std::atomic<BYTE> g_bJpegMessageBox{0};

constexpr size_t kMessageLength = 200;

// libjpeg knows only m_pub, so it must stay the first member for the casts between the two types
// to hold.
struct JpegMemorySourceMgr {
  jpeg_source_mgr m_pub;
  JOCTET m_eoi[2];
};

void showBox(HWND owner, const char* text, const char* caption, UINT type) {
  MessageBox(owner, text, caption, type);
}

}  // namespace

void SetJpegMessageBox(BYTE bFlag) { g_bJpegMessageBox.store(bFlag, std::memory_order_relaxed); }

void JpegErrorExit(j_common_ptr cinfo) {
  char text[kMessageLength];
  (*cinfo->err->format_message)(cinfo, text);
  if (GetImageThreadState()->m_bMessageBox) showBox(nullptr, text, "JPEG Fatal Error", MB_OK | MB_ICONERROR);
  OutputDebugStringA(text);
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  // libjpeg requires that error_exit does not return; m_jump must have been set in a frame that is
  // still active.
  std::longjmp(err->m_jump, 1);
}

void JpegOutputMessage(j_common_ptr cinfo) {
  char text[kMessageLength];
  (*cinfo->err->format_message)(cinfo, text);
  OutputDebugStringA(text);
  OutputDebugStringA("\n");
  if (g_bJpegMessageBox.load(std::memory_order_relaxed))
    showBox(GetActiveWindow(), text, "JPEG Error", MB_OK);
}

void JpegMemorySource(j_decompress_ptr cinfo, const BYTE* pData, UINT nSize) {
  if (!cinfo->src) {
    cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySourceMgr)));
  }
  auto* src = reinterpret_cast<JpegMemorySourceMgr*>(cinfo->src);
  src->m_eoi[0] = 0xFF;
  src->m_eoi[1] = JPEG_EOI;
  src->m_pub.init_source = JpegMemoryNoOp;
  src->m_pub.fill_input_buffer = JpegMemoryFillInput;
  src->m_pub.skip_input_data = JpegMemorySkipInput;
  src->m_pub.resync_to_restart = jpeg_resync_to_restart;
  src->m_pub.term_source = JpegMemoryNoOp;
  src->m_pub.next_input_byte = pData;
  src->m_pub.bytes_in_buffer = nSize;
}

boolean JpegMemoryFillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegMemorySourceMgr*>(cinfo->src);
  WARNMS(cinfo, JWRN_JPEG_EOF);
  src->m_pub.next_input_byte = src->m_eoi;
  src->m_pub.bytes_in_buffer = 2;
  return TRUE;
}

void JpegMemorySkipInput(j_decompress_ptr cinfo, long nCount) {
  if (nCount <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  // A skip past the block's end uses up what is left and refills: with 10 bytes left, a skip of 12
  // takes those 10, then both marker bytes.
  while (nCount > static_cast<long>(src->bytes_in_buffer)) {
    nCount -= static_cast<long>(src->bytes_in_buffer);
    (*src->fill_input_buffer)(cinfo);
  }
  src->next_input_byte += nCount;
  src->bytes_in_buffer -= static_cast<size_t>(nCount);
}

void JpegMemoryNoOp(j_decompress_ptr) {}

void CollectJpegComments(j_decompress_ptr cinfo, ImageThreadState* pState) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    if (m->data_length == 0 || !m->data) continue;
    const char* text = reinterpret_cast<const char*>(m->data);
    // Marker data has no terminator, so its length bounds the copy; an embedded NUL ends the text
    // sooner.
    pState->m_jpegComments.emplace_back(text, strnlen(text, m->data_length));
  }
}

void CopyJpegDensity(j_decompress_ptr cinfo, ImageThreadState* pState) {
  pState->m_nDensityUnit = cinfo->density_unit;
  pState->m_nDensityX = cinfo->X_density;
  pState->m_nDensityY = cinfo->Y_density;
}

void JpegGrayRowToRgb(const JSAMPLE* pRow, JDIMENSION nWidth, BYTE* pPicture, JDIMENSION nRow) {
  // Rows are packed without padding: at width 100, row 2 starts at byte 600.
  BYTE* out = pPicture + static_cast<size_t>(nRow) * nWidth * 3;
  for (JDIMENSION i = 0; i < nWidth; ++i) {
    const BYTE g = pRow[i];
    out[0] = g;
    out[1] = g;
    out[2] = g;
    out += 3;
  }
}
