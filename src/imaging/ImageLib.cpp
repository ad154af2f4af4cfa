// The flat entry points: each builds a worker, runs the one method that does the job
// and records the worker's code for the calling thread.
#include "imaging/ImageLib.h"

#include "imaging/CallDepthGuard.h"
#include "imaging/ImageWorker.h"

extern "C" {

HGLOBAL LoadJpegFile(const char* pszPath, int* pWidth, int* pHeight) {
  ImageWorker worker;
  CallDepthGuard guard(worker);
  return RecordResult(worker, worker.DecodeJpegFile(pszPath, pWidth, pHeight));
}

HGLOBAL LoadJpegMemory(const BYTE* pData, UINT nSize, int* pWidth, int* pHeight) {
  ImageWorker worker;
  CallDepthGuard guard(worker);
  return RecordResult(worker, worker.DecodeJpegMemory(pData, nSize, pWidth, pHeight));
}

}  // extern "C"

extern "C" HGLOBAL LoadBmpFile(const char* pszPath, int* pWidth, int* pHeight) {
  ImageWorker worker;
  CallDepthGuard guard(worker);
  return RecordResult(worker, worker.DecodeBmpFile(pszPath, pWidth, pHeight));
}

extern "C" {

BOOL ResizeRgbImage(const BYTE* pSrc, int nSrcWidth, int nSrcHeight, BYTE* pDst, int nDstWidth, int nDstHeight) {
  ImageWorker worker;
  CallDepthScope depth;
  return RecordResult(worker, worker.Resize(pSrc, nSrcWidth, nSrcHeight, pDst, nDstWidth, nDstHeight));
}

HGLOBAL CropRgbImage(const BYTE* pPixels, UINT nWidth, UINT nHeight, UINT nLeft, UINT nTop, UINT nRight,
                     UINT nBottom) {
  ImageWorker worker;
  CallDepthScope depth;
  // Failure shows only in the result: the thread's last code is left as it was.
  return worker.Crop(pPixels, nWidth, nHeight, nLeft, nTop, nRight, nBottom);
}

BOOL BlendRgbImage(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB, int x, int y,
                   double dOpacity) {
  ImageWorker worker;
  CallDepthScope depth;
  return RecordResult(worker, worker.Blend(pA, nWidthA, nHeightA, pB, nWidthB, nHeightB, x, y, dOpacity));
}

BOOL BlendRgbImageKeyed(BYTE* pA, int nWidthA, int nHeightA, const BYTE* pB, int nWidthB, int nHeightB, int x,
                        int y, double dOpacity, COLORREF crKey) {
  ImageWorker worker;
  CallDepthScope depth;
  return RecordResult(worker, worker.BlendKeyed(pA, nWidthA, nHeightA, pB, nWidthB, nHeightB, x, y, dOpacity, crKey));
}

}  // extern "C"
