// The names of the system variables that the player publishes in groups, in the order
// their publishers set them, and the time text of a video's length or position.
#pragma once

#include <string>

#include "platform/win32/Types.h"

inline constexpr const char* VideoTotalVarNames[] = {"CBK_VName", "CBK_VTotal", "CBK_VTotalSec", "CBK_VTotalFrames"};
inline constexpr const char* VideoPositionVarNames[] = {"CBK_VTime", "CBK_VTimeSec", "CBK_VFrame"};
inline constexpr const char* DateTimeVarNames[] = {
    "CBK_TimeHMS", "CBK_Time24", "CBK_Hour",   "CBK_Minute",  "CBK_Second",    "CBK_Year",    "CBK_Month",
    "CBK_MonthNum", "CBK_Day",   "CBK_DayNum", "CBK_DateNum", "CBK_DateShort", "CBK_DateLong"};
inline constexpr const char* SongListVarNames[] = {"CBK_CurItemList", "CBK_NumInList", "CBK_TotalList",
                                                   "CBK_TotalListSec"};
// The audio tables: nothing sets these variables.
inline constexpr const char* AudioTrackVarNames[] = {"CBK_Total", "CBK_TotalSec", "CBK_MP3Name", "CBK_NumTracks"};
inline constexpr const char* AudioInfoVarNames[] = {"CBK_Total",   "CBK_TotalSec", "CBK_MP3Name",   "CBK_MP3Type",
                                                    "CBK_MP3Freq", "CBK_Channels", "CBK_ID3Song",   "CBK_ID3Artist",
                                                    "CBK_ID3Album", "CBK_ID3Year", "CBK_ID3Genre"};
inline constexpr const char* AudioTimeVarNames[] = {"CBK_Time", "CBK_TimeSec", "CBK_MP3Bit"};

// "mm:ss" below an hour, else "h:mm:ss".
std::string FormatVideoTime(DWORD seconds);
