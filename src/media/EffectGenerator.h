// The animated effects of effect objects: plasma, fractal clouds, fire, a distorted
// picture, a turning height field made from a picture, a moving light over a
// bump-mapped picture and a turning, zooming picture. Each step computes one frame into
// a 32-bit buffer that is drawn into the object's rectangle.
//
// Pixels (x, y) are taken as the buffers lie in memory (row 0 the bottom row), except
// the fire, whose rows are counted from the top so that it burns upwards.
#pragma once

#include <cstdint>
#include <vector>

#include "document/DIBSection.h"
#include "document/ObjectHelpers.h"

class CEffectGenerator final : public IEffectGenerator {
 public:
  CEffectGenerator() = default;
  ~CEffectGenerator() override = default;

  // A 24-bit top-down RGB picture for kinds 3 to 6.
  void SetPicture(const BYTE* rgb, int width, int height);
  void InitEffect(int kind);
  void StepEffect();
  void DrawEffect(HDC hdc, int x, int y, int width, int height);
  void FreeTables();

  // The object's side.
  void DrawFrame(HDC hdc, const RECT& rect) override {
    DrawEffect(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
  void Step() override { StepEffect(); }

  // rand() reduced to 15 bits, over 32767: 0 to 1 inclusive.
  static double RandomUnit();
  static int RandomOffsetClamped(int v, int m);
  // Palette kinds 0 to 6, black for other kinds.
  void BuildPalette(int kind);

  const CDIBSection& Frame() const { return m_frame; }
  // The palette's entry i as a COLORREF.
  COLORREF PaletteEntry(int i) const { return RGB(m_pal[0][i & 255], m_pal[1][i & 255], m_pal[2][i & 255]); }
  // Nothing is drawn: a picture kind without a picture, or the height field's kind 6.
  bool IsBuilt() const { return m_bBuilt; }
  // The per-kind tables: the fire's current and previous buffers, kind 4's height buffer.
  std::vector<BYTE>& Table() { return m_pTable; }
  std::vector<BYTE>& Table2() { return m_pTable2; }
  // Kind 4's projection of a grid point: FALSE when it lies behind the viewer.
  BOOL Project(int X, int Y, int L, int k, int cx, int cy, int* row, int* column) const;

  CDIBSection m_frame;
  CDIBSection m_picture;
  bool m_bHasPicture = false;
  int m_nWidth = 100;
  int m_nHeight = 100;
  int m_nKind = 0;
  int m_nPalette = 0;
  COLORREF m_clr1 = 0;
  COLORREF m_clr2 = 0;
  int m_nPhase[4] = {};
  int m_nParam[9] = {};

 private:
  void InitPlasma();
  void InitClouds();
  void InitFire();
  void InitDistortion();
  void InitHeightField();
  void InitBump();
  void InitRotateZoom();
  void StepPlasma();
  void StepClouds();
  void StepFire();
  void StepDistortion();
  void StepHeightField();
  void StepBump();
  void StepRotateZoom();
  void DrawHeightField(HDC hdc, int x, int y, int w, int h);
  void FractalLayer(BYTE* layer, int a, int b);
  void BuildFixedFire();
  void BuildBanded();
  void Put(int row, int column, int paletteIndex);
  void PaletteWords(uint32_t out[256]) const;

  bool m_bBuilt = false;
  std::vector<BYTE> m_pTable, m_pTable2;
  std::vector<BYTE> m_pRed, m_pGreen, m_pBlue;
  std::vector<uint32_t> m_pSamples;
  std::vector<double> m_pCos, m_pSin;
  // The 256-entry palette kept beside the layers of kinds 1 and 5.
  BYTE m_pal[3][256] = {};
  int m_wave[256] = {};   // T
  int m_cosT[256] = {};   // C
  int m_sinT[256] = {};   // S
};
