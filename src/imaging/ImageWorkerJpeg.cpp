// JPEG decoding from a file or a block of memory into a new picture.
#include <cstdio>

#include "imaging/ImageWorker.h"
#include "imaging/JpegGlue.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// The decode proper, shared by the file and the memory form: exactly one of pFile and
// pData is used. Only plain data lives in this frame, because a fatal libjpeg error
// comes back here through longjmp.
HGLOBAL decodeJpeg(ImageWorker& worker, std::FILE* pFile, const BYTE* pData, UINT nSize, int* pWidth,
                   int* pHeight) {
  ImageThreadState* state = GetImageThreadState();
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  HGLOBAL volatile hPicture = nullptr;

  cinfo.err = jpeg_std_error(&err.m_pub);
  err.m_pub.error_exit = JpegErrorExit;
  err.m_pub.output_message = JpegOutputMessage;
  if (setjmp(err.m_jump)) {
    worker.m_nError = IMAGE_ERR_JPEG;
    jpeg_destroy_decompress(&cinfo);
    if (hPicture) {
      GlobalUnlock(hPicture);
      GlobalFree(hPicture);
    }
    return nullptr;
  }

  jpeg_create_decompress(&cinfo);
  if (pFile)
    jpeg_stdio_src(&cinfo, pFile);
  else
    JpegMemorySource(&cinfo, pData, nSize);
  jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  CollectJpegComments(&cinfo, state);
  CopyJpegDensity(&cinfo, state);
  // The size the header declares is refused before libjpeg sets up its buffers (whole
  // coefficient planes for a progressive picture) and before the picture is allocated.
  if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    worker.m_nError = IMAGE_ERR_MEMORY;
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_start_decompress(&cinfo);

  const JDIMENSION width = cinfo.output_width;
  const JDIMENSION height = cinfo.output_height;
  BYTE* pixels = nullptr;
  hPicture = AllocLockedPicture(RgbImageBytes(width, height), &pixels);
  if (!hPicture) {
    worker.m_nError = IMAGE_ERR_MEMORY;
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  *pWidth = static_cast<int>(width);
  *pHeight = static_cast<int>(height);

  // Three components are decoded straight into their picture row; other counts go
  // through one row buffer from libjpeg's image pool.
  const int components = cinfo.output_components;
  JSAMPARRAY row = nullptr;
  if (components != 3)
    row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                     width * static_cast<JDIMENSION>(components), 1);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  while (cinfo.output_scanline < height) {
    if (!ImageWorker::ReportProgress(static_cast<int>(cinfo.output_scanline), static_cast<int>(height))) {
      worker.m_nError = IMAGE_ERR_CANCELLED;
      jpeg_destroy_decompress(&cinfo);
      GlobalUnlock(hPicture);
      GlobalFree(hPicture);
      return nullptr;
    }
    if (components == 3) {
      JSAMPROW target = pixels + cinfo.output_scanline * rowBytes;
      jpeg_read_scanlines(&cinfo, &target, 1);
      continue;
    }
    jpeg_read_scanlines(&cinfo, row, 1);
    if (components == 1) JpegGrayRowToRgb(row[0], width, pixels, cinfo.output_scanline - 1);
    // Four components (CMYK, YCCK) are not converted: those rows stay black.
  }

  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  HGLOBAL result = hPicture;
  GlobalUnlock(result);
  return result;
}

}  // namespace

void ImageWorker::ClearJpegComments() {
  m_nError = IMAGE_OK;
  GetImageThreadState()->m_jpegComments.clear();
}

HGLOBAL ImageWorker::DecodeJpegFile(const char* pszPath, int* pWidth, int* pHeight) {
  m_nError = IMAGE_OK;
  if (!pszPath || !pWidth || !pHeight) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  ClearJpegComments();
  SetJpegMessageBox(GetImageThreadState()->m_bMessageBox);
  *pWidth = 0;
  *pHeight = 0;
  std::FILE* file = OpenImageFile(pszPath);
  if (!file) {
    m_nError = IMAGE_ERR_OPEN;
    return nullptr;
  }
  HGLOBAL result = decodeJpeg(*this, file, nullptr, 0, pWidth, pHeight);
  std::fclose(file);
  return result;
}

HGLOBAL ImageWorker::DecodeJpegMemory(const BYTE* pData, UINT nSize, int* pWidth, int* pHeight) {
  m_nError = IMAGE_OK;
  if (!pData || !pWidth || !pHeight) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  SetJpegMessageBox(GetImageThreadState()->m_bMessageBox);
  ClearJpegComments();
  *pWidth = 0;
  *pHeight = 0;
  return decodeJpeg(*this, nullptr, pData, nSize, pWidth, pHeight);
}
