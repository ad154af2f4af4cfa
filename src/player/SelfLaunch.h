// The self-launch argument: the second parameter of a player started by a presentation
// to open a document, "VUDA|SA:" followed by "NEW_WINDOW" (any case; alone or with a
// comma and a start page) or by a start page alone.
#pragma once

#include <optional>
#include <string>

inline constexpr char kSelfLaunchPrefix[] = "VUDA|SA:";

struct SelfLaunch {
  // The player runs beside a running one instead of handing over to it.
  bool bNewWindow = false;
  // The page to start on, leading blanks removed; empty for the document's own.
  std::string strStartPage;
};

// nullopt when the parameter does not begin with the prefix (exact case).
std::optional<SelfLaunch> ParseSelfLaunch(const std::string& param);
