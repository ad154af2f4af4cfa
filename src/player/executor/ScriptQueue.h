// Script texts that Flash movies hand to the player, kept until the player window runs
// them: one text for each WM_RUN_QUEUED_SCRIPT posted after the movie's event returned.
#pragma once

#include <deque>
#include <string>

#include "platform/win32/Types.h"

class IPlayerWindow;

// Posted (both parameters 0) after a text was added to the queue.
inline constexpr UINT WM_RUN_QUEUED_SCRIPT = 0x8C6;

class CScriptQueue {
 public:
  CScriptQueue() = default;
  // Texts still queued are dropped without running.
  virtual ~CScriptQueue() = default;
  CScriptQueue(const CScriptQueue&) = delete;
  CScriptQueue& operator=(const CScriptQueue&) = delete;

  // The window that runs the texts (not owned).
  void SetOwner(IPlayerWindow* owner) { m_pOwner = owner; }
  // Appends a text; the caller then posts WM_RUN_QUEUED_SCRIPT.
  void Add(const std::string& text) { m_list.push_back(text); }
  // Takes the oldest text, compiles it (a wrong line is reported by the parser and
  // becomes a comment; the other lines run anyway) and runs it through the owner.
  // TRUE when the queue was empty; else what the run gave (FALSE without an owner).
  BOOL RunNext();

  size_t GetCount() const { return m_list.size(); }

 private:
  std::deque<std::string> m_list;
  IPlayerWindow* m_pOwner = nullptr;
};

// Sends one MCI command of a script and reads the device's answer as a number: path
// macros expanded, the first "<This>" replaced by the window's handle in decimal. An
// answer with ":" after its first character is minutes and seconds (at most two second
// digits), "stopped" is -1, "playing" -2, anything else its leading whole number.
// pWindow may be null (handle 0, the process's path macros).
int SendMciCommand(const std::string& command, IPlayerWindow* pWindow);
// The decoding of an answer alone.
int DecodeMciAnswer(const std::string& answer);
