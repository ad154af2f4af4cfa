// What the common dialogs ask of a backend: the file-open and file-save dialogs with
// their filters, the folder chooser and the colour chooser. Texts are Windows-1252 and
// paths in the Windows view (platform/win32/PathView.h); a backend answers with the
// path chosen, or nothing when the dialog was cancelled or could not be shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace platform {

// One entry of a file dialog's filter list: its text and the patterns it shows
// ("*.mp3", "*.*"), matched without regard to case.
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  // The dialog's title; the backend's own ("Open", "Save As") when empty.
  std::string title;
  std::vector<FileFilter> filters;
  // The name the dialog starts with; may hold a folder part.
  std::string initialName;
  // Added (after a dot) to a name chosen without an extension, when not empty.
  std::string defaultExtension;
  // Only an existing file is accepted.
  bool mustExist = false;
};

struct FolderDialogRequest {
  std::string title;
  // The folder the dialog starts in; empty for the desktop.
  std::string root;
};

// The filter text of a file dialog: descriptions and patterns alternate, separated by
// "|"; ";" separates the patterns of one entry; an empty description (as in the "||"
// that ends the text) ends the list, and a description without a pattern is left out.
std::vector<FileFilter> ParseFileFilter(const std::string& text);

// Whether a file name matches a pattern of "*" and "?", without regard to case.
bool MatchesFilterPattern(const std::string& name, const std::string& pattern);

// The extension a dialog adds to a name chosen without one, from the text a program
// gives: without a leading "*." or ".", and of a whole name ("notes.txt") the part
// after its last dot. Empty when the text holds wildcards or nothing is left.
std::string DefaultExtensionOf(const std::string& text);

// The path with ".ext" added when its last name has no dot after its first character.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace platform
