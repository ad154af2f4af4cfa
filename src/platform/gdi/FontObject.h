// The object behind an HFONT: a font description, realized through the font engine
// for the scale of the device it is drawn on.
#pragma once

#include <memory>
#include <mutex>

#include "platform/gdi/FontInstance.h"
#include "platform/gdi/GdiObject.h"
#include "platform/win32/Types.h"

namespace platform::gdi {

class DeviceContext;

class FontObject : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Font;

  // deviceScaled: a stock font whose size is meant for the screen; on a device of
  // another resolution (a printer) it keeps its physical size.
  explicit FontObject(const LOGFONT& lf, bool deviceScaled = false);

  const LOGFONT& LogFont() const { return m_logFont; }
  int Describe(int size, void* out) const override;

  // The font as drawn on the context: sized for its mapping and resolution. Null only
  // when no face at all can be loaded.
  std::shared_ptr<FontInstance> RealizeFor(const DeviceContext& dc) const;

 private:
  LOGFONT m_logFont;
  bool m_bDeviceScaled;
  // The last realization, kept for the next call on a context of the same scale.
  mutable std::mutex m_lock;
  mutable std::shared_ptr<FontInstance> m_pRealized;
  mutable double m_lastScaleX = 0;
  mutable double m_lastScaleY = 0;
};

// The realized font selected into a context, or null when there is none.
std::shared_ptr<FontInstance> SelectedFont(const DeviceContext& dc);

// The logical-to-device scale of a context's mapping, per axis (signed: negative when
// the axis is flipped).
void DeviceScale(const DeviceContext& dc, double* scaleX, double* scaleY);

}  // namespace platform::gdi
