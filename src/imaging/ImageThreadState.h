// What the image library keeps for each thread that calls it.
#pragma once

#include <string>
#include <vector>

#include "imaging/ImageLib.h"

struct ImageThreadState {
  ImageProgressProc m_pfnProgress = nullptr;  // asked before each row by outermost operations
  int m_nCallDepth = 0;                       // library operations now active on this thread
  std::vector<std::string> m_jpegComments;    // COM texts of the last JPEG decoded here
  int m_nDensityX = 1;                        // JFIF density of the last decoded JPEG
  int m_nDensityY = 1;
  int m_nDensityUnit = 0;
  BYTE m_bMessageBox = 0;  // libjpeg messages also appear in message boxes
  int m_nLastError = IMAGE_OK;  // code of the thread's last entry-point call
};
