// The headless backend's common dialogs: answers from the queue that tests fill, and a
// record of every dialog shown.
#include <cstdio>

#include "platform/headless/HeadlessBackend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/PathView.h"

namespace platform::headless {

namespace {

const char* KindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::Open: return "open";
    case DialogKind::Save: return "save";
    case DialogKind::Folder: return "folder";
    case DialogKind::Color: return "colour";
  }
  return "?";
}

DialogRecord NewRecord(DialogKind kind, HWND owner, const std::string& title) {
  DialogRecord record;
  record.kind = kind;
  record.owner = owner;
  record.title = title;
  return record;
}

}  // namespace

// Looks only at the front of the queue. An answer of the wrong kind stays there, so it can still
// serve a later dialog; the present one gets nothing, which the callers treat as cancelled.
std::optional<HeadlessBackend::DialogAnswer> HeadlessBackend::TakeDialogAnswer(DialogRecord& record, bool folder,
                                                                               bool color) {
  const std::string what = std::string(KindName(record.kind)) + " dialog \"" + record.title + "\"";
  if (m_bBoxesToStderr) {
    std::fprintf(stderr, "dialog: %s: %s\n", KindName(record.kind), Cp1252ToUtf8(record.title).c_str());
    std::fflush(stderr);
  }
  if (m_expectedDialogs.empty()) {
    if (!m_bBoxesToStderr) ReportFailure("unexpected " + what);
    return std::nullopt;
  }
  const DialogAnswer& front = m_expectedDialogs.front();
  // For a colour dialog the folder flag plays no part. A file dialog passes false for both and so
  // needs fileOrFolder set and folder clear; a folder dialog needs both set.
  const bool fits = color ? !front.fileOrFolder : front.fileOrFolder && front.folder == folder;
  if (!fits) {
    ReportFailure(what + " came where an answer for another kind of dialog was queued");
    return std::nullopt;
  }
  // Copied before the pop, which destroys the element that `front` refers to.
  DialogAnswer answer = front;
  m_expectedDialogs.pop_front();
  return answer;
}

// Plays the whole exchange with the user, refusals included, and leaves one record however many
// answers it takes. With a missing a.txt and an existing b.txt queued and mustExist set, `refused`
// holds a.txt and b.txt is returned.
std::optional<std::string> HeadlessBackend::ShowFileDialog(HWND owner, const FileDialogRequest& request) {
  DialogRecord record = NewRecord(request.kind == FileDialogKind::Open ? DialogKind::Open : DialogKind::Save, owner,
                                  request.title);
  record.filters = request.filters;
  record.initialName = request.initialName;
  record.defaultExtension = request.defaultExtension;
  record.mustExist = request.mustExist;
  std::optional<std::string> chosen;
  for (;;) {
    std::optional<DialogAnswer> answer = TakeDialogAnswer(record, false, false);
    // An answer without a path stands for the user cancelling.
    if (!answer || !answer->path) break;
    if (request.mustExist && !WindowsPathExists(*answer->path)) {
      record.refused.push_back(*answer->path);
      // The user is asked to choose again: the next answer, if one is queued for a file
      // dialog, else the dialog is cancelled.
      if (m_expectedDialogs.empty() || !m_expectedDialogs.front().fileOrFolder || m_expectedDialogs.front().folder)
        break;
      // Each round has used up one answer, so the loop ends at the latest when the queue is empty.
      // The check above also means the next call finds a fitting answer and reports no failure.
      continue;
    }
    chosen = *answer->path;
    break;
  }
  record.cancelled = !chosen;
  if (chosen) record.path = *chosen;
  // Cancelled dialogs are recorded too, with the `cancelled` mark and no chosen path.
  m_shownDialogs.push_back(std::move(record));
  return chosen;
}

std::optional<std::string> HeadlessBackend::ShowFolderDialog(HWND owner, const FolderDialogRequest& request) {
  DialogRecord record = NewRecord(DialogKind::Folder, owner, request.title);
  record.root = request.root;
  std::optional<DialogAnswer> answer = TakeDialogAnswer(record, true, false);
  std::optional<std::string> chosen;
  // Unlike a file dialog with mustExist, the folder is taken as queued, with no check that it
  // exists.
  if (answer && answer->path) chosen = *answer->path;
  record.cancelled = !chosen;
  if (chosen) record.path = *chosen;
  m_shownDialogs.push_back(std::move(record));
  return chosen;
}

std::optional<COLORREF> HeadlessBackend::ShowColorDialog(HWND owner, COLORREF initial) {
  DialogRecord record = NewRecord(DialogKind::Color, owner, "Color");
  record.initialColor = initial;
  std::optional<DialogAnswer> answer = TakeDialogAnswer(record, false, true);
  std::optional<COLORREF> chosen;
  // A colour answer without a value cancels, so black (0) remains a real choice.
  if (answer && answer->color) chosen = *answer->color;
  record.cancelled = !chosen;
  if (chosen) record.color = *chosen;
  m_shownDialogs.push_back(std::move(record));
  return chosen;
}

}  // namespace platform::headless
