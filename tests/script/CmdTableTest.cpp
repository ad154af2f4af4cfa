/*
 * Compares the script command table with a second copy of it held here, then runs the names
 * through the line parser and the lookup. The comparison goes by index, so a new command must be
 * added to both tables at the same position. The totals further down, 140 ids and 36 commands
 * without effect, are fixed numbers too and must follow such a change. No test alters the table,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

struct Expected {
  int id;
  const char* name;
  // The count the table declares, not the number of arguments a script writes: Exit has 0 here,
  // and parsing Exit("obj","arg") must still report 0.
  int args;
};

// The stored order of the commands, with their ids and argument counts.
const Expected kCommands[] = {
    {0, "Hide", 1},
    {1, "Show", 1},
    {2, "Invert", 1},
    {7, "FirstPage", 0},
    {8, "LastPage", 0},
    {9, "NextPage", 0},
    {10, "PrevPage", 0},
    {11, "Page", 1},
    {12, "Exit", 0},
    {19, "Minimize", 0},
    {241, "Restore", 0},
    {28, "PageTimer", 2},
    {27, "ExitTimer", 1},
    {36, "ScriptTimer", 2},
    {35, "RunScript", 1},
    {30, "Message", 2},
    {5, "RunZVD", 2},
    {6, "Run", 2},
    {82, "SysCommand", 2},
    {84, "MoveObject", 2},
    {85, "MoveTo", 2},
    {29, "DisplayValue", 2},
    {79, "LoadText", 2},
    {31, "Return", 0},
    {239, "Break", 0},
    {87, "Refresh", 0},
    {86, "Pause", 1},
    {40, "OpenFile", 2},
    {235, "SaveFile", 2},
    {236, "BrowseForFolder", 2},
    {238, "ColorPicker", 0},
    {71, "FileExist", 2},
    {41, "FileString", 2},
    {80, "SearchForFiles", 2},
    {48, "SaveVariable", 2},
    {49, "LoadVariable", 2},
    {51, "InstallFont", 1},
    {88, "Browser", 2},
    {89, "SendCommand", 2},
    {90, "Clipboard", 2},
    {46, "VolumeUp", 1},
    {47, "VolumeDown", 0},
    {213, "FMODConfig", 1},
    {42, "PlaySound", 1},
    {212, "StopSound", 0},
    {13, "WavePlay", 2},
    {14, "WaveStop", 0},
    {37, "MidiPlay", 2},
    {38, "MidiStop", 0},
    {43, "ModOpen", 1},
    {44, "ModPlay", 0},
    {45, "ModStop", 0},
    {15, "AudioOpen", 1},
    {16, "AudioPlay", 0},
    {17, "AudioStop", 0},
    {18, "AudioPause", 0},
    {93, "AudioRewind", 2},
    {214, "BackgroundPlay", 2},
    {216, "BackgroundPause", 0},
    {215, "BackgroundStop", 0},
    {63, "SongListReset", 0},
    {64, "SongListAdd", 1},
    {209, "SongListDel", 1},
    {65, "SongListPlay", 1},
    {66, "SongListNext", 0},
    {67, "SongListPrev", 0},
    {68, "SongListLoad", 2},
    {69, "SongListRND", 0},
    {72, "SongListEdit", 0},
    {210, "SongListSave", 2},
    {217, "SongListTime", 0},
    {20, "CDPlay", 0},
    {21, "CDStop", 0},
    {22, "CDPause", 0},
    {23, "CDTrack", 1},
    {24, "CDForward", 0},
    {25, "CDBackward", 0},
    {26, "CDPlayPause", 0},
    {91, "CDSkipForward", 0},
    {92, "CDSkipBackward", 0},
    {81, "WhichCDTrack", 1},
    {201, "AudioVisualizationType", 2},
    {202, "AudioVisualizationColor", 2},
    {94, "Flash", 2},
    {95, "FlashSetVar", 2},
    {96, "FlashGetVar", 2},
    {97, "FlashSetFrame", 2},
    {98, "FlashGetFrame", 2},
    {211, "FlashGetProp", 2},
    {203, "ListBoxAddItem", 2},
    {204, "ListBoxDeleteItem", 2},
    {230, "ListBoxSortItems", 2},
    {205, "ListBoxSelectItem", 2},
    {208, "ListBoxDeselectItem", 2},
    {229, "ListBoxMoveItem", 2},
    {206, "ListBoxGetItems", 2},
    {207, "ListBoxGetSelectedItems", 2},
    {237, "ListBoxParam", 2},
    {32, "AGifPlay", 1},
    {33, "AGifStop", 1},
    {34, "AGifReset", 1},
    {223, "VideoLoad", 2},
    {3, "VideoPlay", 1},
    {224, "VideoPause", 1},
    {4, "VideoStop", 1},
    {225, "VideoRewind", 2},
    {240, "VideoClose", 1},
    {226, "VideoSpeed", 2},
    {227, "VideoScale", 2},
    {228, "VideoParam", 2},
    {83, "MCIObject", 2},
    {39, "MCICommand", 1},
    {50, "PrintText", 2},
    {52, "PrintPage", 1},
    {53, "PrintRect", 2},
    {54, "InstallTTS", 0},
    {55, "InitTTS", 0},
    {56, "Say", 1},
    {57, "SpeakText", 1},
    {58, "StopTTS", 0},
    {59, "PauseTTS", 0},
    {60, "ResumeTTS", 0},
    {61, "PitchTTS", 1},
    {62, "SpeedTTS", 1},
    {70, "ViewImage", 2},
    {73, "ReplaceImage", 2},
    {233, "UseImageBkgColor", 2},
    {234, "SetImageBkgColor", 2},
    {218, "SetImageOrigin", 2},
    {219, "ResizeImage", 2},
    {220, "RotateImageRel", 2},
    {221, "RotateImageTo", 2},
    {231, "ScrollImageView", 2},
    {232, "ZoomImageView", 2},
    {222, "RestoreImage", 1},
    {74, "MatrixSet", 2},
    {75, "MatrixGet", 2},
    {76, "PluginSet", 2},
    {77, "PluginGet", 2},
    {78, "PluginRun", 2},
};

// Alternating case, so that neither the stored spelling nor all-lower matches by chance.
std::string MixCase(const std::string& s) {
  // Letters at even positions go to upper case and those at odd positions to lower, so "RunZVD"
  // becomes "RuNzVd" and "Hide" becomes "HiDe". Characters other than ASCII letters stay as they
  // are.
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    const char c = r[i];
    if (i % 2 == 0 && c >= 'a' && c <= 'z') r[i] = static_cast<char>(c - 'a' + 'A');
    if (i % 2 == 1 && c >= 'A' && c <= 'Z') r[i] = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

TEST(CmdTable, StoredOrderIdsAndArgumentCounts) {
  // Ties both sizes together at compile time. Without it a command added to only one table would
  // let the loop below read past the end of the shorter one, or leave the last rows unchecked.
  static_assert(std::size(kCommands) == CMD_TABLE_SIZE);
  for (int i = 0; i < CMD_TABLE_SIZE; ++i) {
    SCOPED_TRACE(kCommands[i].name);
    // Since rows are matched by index, a command inserted in the middle of one table shows up as a
    // failure on each row after it; the first name reported is the one to look at.
    EXPECT_EQ(CmdTable[i].nId, kCommands[i].id);
    EXPECT_STREQ(CmdTable[i].szName, kCommands[i].name);
    EXPECT_EQ(CmdTable[i].nArgs, kCommands[i].args);
  }
}

TEST(CmdTable, EveryNameParsesInAnyCaseToItsIdAndCount) {
  for (const Expected& c : kCommands) {
    for (const std::string& name : {std::string(c.name), MixCase(c.name)}) {
      SCOPED_TRACE(name);
      // A new line for each spelling, so that no type or count left by an earlier parse can
      // satisfy the checks.
      CScriptLine line;
      // Each command gets the same two arguments, whatever its count, and must still parse. A
      // failure ends the whole test here, because the fields read next would mean nothing.
      ASSERT_TRUE(line.Parse(name + "(\"obj\",\"arg\")"));
      EXPECT_EQ(line.m_nType, c.id);
      EXPECT_EQ(line.m_nArgCount, c.args);
    }
  }
}

TEST(CmdTable, IdsAndNamesAreUniqueAndInTheirRanges) {
  std::set<int> ids;
  std::set<std::string> names;
  for (const CmdTableEntry& e : CmdTable) {
    std::string lower = e.szName;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // may hold.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // insert reports false for a value already in the set, which is how a repeated id or name is
    // found. Names are compared in lower case, so two that differ only in case count as the same.
    EXPECT_TRUE(ids.insert(e.nId).second) << e.nId;
    EXPECT_TRUE(names.insert(lower).second) << e.szName;
    EXPECT_TRUE((e.nId >= 0 && e.nId <= 98) || (e.nId >= 201 && e.nId <= 241)) << e.nId;
    EXPECT_LT(std::string(e.szName).size(), 32u);
  }
  // Every id of both ranges is used.
  EXPECT_EQ(ids.size(), 99u + 41u);
}

TEST(CmdTable, TheCommandsWithoutEffect) {
  const std::set<std::string> silent = {
      "VolumeUp", "VolumeDown", "FMODConfig", "PlaySound", "StopSound", "WavePlay", "WaveStop",
      "MidiPlay", "MidiStop", "ModOpen", "ModPlay", "ModStop", "AudioOpen", "AudioPlay",
      "AudioStop", "AudioPause", "AudioRewind", "BackgroundPlay", "BackgroundPause", "BackgroundStop",
      "SongListPlay", "SongListNext", "SongListPrev", "SongListTime", "CDPlay", "CDStop",
      "CDPause", "CDTrack", "CDForward", "CDBackward", "CDPlayPause", "CDSkipForward",
      "CDSkipBackward", "WhichCDTrack", "AudioVisualizationType", "AudioVisualizationColor",
  };
  // The set swallows a name written twice, and the loop below cannot see a name that no command
  // has; the fixed size catches both.
  ASSERT_EQ(silent.size(), 36u);
  // Works in both directions: a listed command must carry the flag, and one that is not listed
  // must not.
  for (const CmdTableEntry& e : CmdTable) EXPECT_EQ(e.bNoEffect, silent.count(e.szName) == 1) << e.szName;
}

TEST(CmdTable, LookupIsAnExactScanOfLowerCasedNames) {
  // Must stop the test on null, as the next line reads through the same result.
  ASSERT_NE(FindCommand("runzvd"), nullptr);
  EXPECT_EQ(FindCommand("runzvd")->nId, CMD_RUNZVD);
  EXPECT_EQ(FindCommand("restore")->nId, 241);
  EXPECT_EQ(FindCommand("RunZVD"), nullptr);  // the caller lower-cases
  // The whole name has to match: a trailing blank, a mere beginning of "hide" and the empty text
  // all find nothing.
  EXPECT_EQ(FindCommand("hide "), nullptr);
  EXPECT_EQ(FindCommand("hid"), nullptr);
  EXPECT_EQ(FindCommand(""), nullptr);
}

}  // namespace
