// Helpers shared by the drawing calls: the pen and brush of a context, and writing
// spans and pixels through the context's clip region.
#pragma once

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Raster.h"

namespace platform::gdi {

class Pen;
class Brush;

// The selected pen or brush; null when it is a null pen or brush (nothing to draw).
const Pen* ActivePen(const DeviceContext& dc);
const Brush* ActiveBrush(const DeviceContext& dc);
// A brush handle, or one of the system colour indices + 1 that FillRect accepts.
bool BrushColor(HBRUSH brush, COLORREF* color);
// The pen's width in device pixels (at least 1).
int PenDeviceWidth(const DeviceContext& dc, const Pen& pen);

// Fills spans (device units), clipped.
void FillSpans(DeviceContext& dc, const std::vector<Span>& spans, uint32_t pixel);
// Sets pixels, clipped; a tip wider than 1 stamps a disc at every pixel.
void PlotPixels(DeviceContext& dc, const std::vector<POINT>& pts, uint32_t pixel, int tip);

// The line from a to b (device units) with a pen; the end pixel is left out for thin
// pens, wide pens cap both ends.
void DrawLine(DeviceContext& dc, POINT a, POINT b, uint32_t pixel, int tip);

}  // namespace platform::gdi
