// The file built-ins on paths in the Windows view (macros already expanded). They open
// regular files only: a folder, a FIFO or a device is a file that cannot be opened.
// Lines are separated by carriage-return line-feed pairs, a pair split between two
// blocks of the reading included.
#pragma once

#include <cstdint>
#include <string>

namespace builtins {

// nol: 1 plus the number of pairs in the file (1 for an empty file); 0 when it cannot
// be opened.
int64_t CountFileLines(const std::string& path);

// strfromfile: lines first to first+count-1 (from 1), with the pairs between them and
// without the one after the last; to the end of the file as stored when it ends
// earlier. A count of -1 reads to the end, a first below 1 then being 1; any other
// count below 1, a first below 1 or a file that cannot be opened give the empty text.
std::string ReadFileLines(const std::string& path, int first, int count);

// strtofile: writes the text's bytes to the file, replacing it, or at its end when
// appending (created when missing); with the newline flag, an append to a file that
// was not empty starts with "\r\n". When the file cannot be created, shows "Couldn't
// create the file!" followed by the path and returns false.
bool WriteTextToFile(const std::string& path, const std::string& text, bool append, bool newline);

}  // namespace builtins
