// The flat entry points: each builds a worker, runs the one method that does the job
// and records the worker's code for the calling thread.
#include "imaging/ImageLib.h"

#include "imaging/CallDepthGuard.h"
#include "imaging/ImageWorker.h"

namespace {

template <typename R>
R record(const ImageWorker& worker, R result) {
  GetImageThreadState()->m_nLastError = worker.m_nError;
  return result;
}

}  // namespace

extern "C" {

HGLOBAL LoadJpegFile(const char* pszPath, int* pWidth, int* pHeight) {
  ImageWorker worker;
  CallDepthGuard guard(worker);
  return record(worker, worker.DecodeJpegFile(pszPath, pWidth, pHeight));
}

HGLOBAL LoadJpegMemory(const BYTE* pData, UINT nSize, int* pWidth, int* pHeight) {
  ImageWorker worker;
  CallDepthGuard guard(worker);
  return record(worker, worker.DecodeJpegMemory(pData, nSize, pWidth, pHeight));
}

}  // extern "C"
