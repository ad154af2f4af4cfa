// The player window's timers that pages and objects set and kill, and the periods
// they are given. Timers belong to the player window: the page sets them on it, and
// the window hands the ids it does not take itself back to the pages.
#pragma once

#include <algorithm>
#include <cmath>

#include "document/Limits.h"
#include "platform/win32/Types.h"

namespace doctimers {

// Fade steps: of an ordinary page, of "Master Page 000" and of "Master Layer 000".
inline constexpr UINT kFadePage = 1;
inline constexpr UINT kFadeMasterPage = 5;
inline constexpr UINT kFadeMasterLayer = 6;
inline constexpr UINT kFadePeriod = 100;
// The frame timers of animated GIFs: a GIF's id comes from the document, and only
// these ids animate a GIF.
inline constexpr int kGifFirst = 10;
inline constexpr int kGifLast = 99;
// The frames of the current page's animated effects.
inline constexpr UINT kEffectFrame = 100;
// The arrow repeat of a scrolling text: 200 ms after the press, then every 50 ms.
inline constexpr UINT kScrollText = 200;
inline constexpr UINT kScrollTextRepeat = 50;
inline constexpr UINT kScrollTextDelay = 200;
// The position of the playing video.
inline constexpr UINT kVideoTime = 502;

inline bool IsGifTimerId(int id) { return id >= kGifFirst && id <= kGifLast; }

// Timer objects carry ids from the document, which may be any of the ids above or
// those the player window acts on (the page timer, the script timers, the document
// switch...). Their ticks have no action, so each runs on an id of its own that no
// handler takes: the document's id with the top bit set. Ids that differ only in the
// top bit share a timer, which changes nothing since neither tick acts.
inline constexpr UINT kTimerObjectBase = 0x80000000u;
inline UINT TimerObjectId(int documentId) { return kTimerObjectBase | (static_cast<UINT>(documentId) & 0x7FFFFFFFu); }

// A period in milliseconds, as the document or a computation from it gives it, in
// the range SetTimer takes: cut to a whole number, negative values 0 (which the
// window makes 10 ms), anything above doclimits::kMaxTimerPeriod that maximum.
inline UINT TimerPeriod(double milliseconds) {
  if (!(milliseconds > 0)) return 0;
  return static_cast<UINT>(std::min(std::trunc(milliseconds), static_cast<double>(doclimits::kMaxTimerPeriod)));
}

}  // namespace doctimers
