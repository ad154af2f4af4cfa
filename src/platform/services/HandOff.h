// The hand-off between running players of one user: a player that starts as the second
// instance of a single-instance presentation gives its command line to the players that
// run already, and ends.
//
// Each running player listens on its own Unix socket in the user's runtime folder
// (private to the user). A sender connects to every socket there and sends the name of
// its presentation's instance, the text as it was typed and its working folder (against
// which a relative path in the text is meant); a listener takes a message only from a
// peer of its own user (the peer's credentials are checked), and only a player of the
// same instance name acts on it. The message is handled on the user-interface thread:
// the text becomes an atom of this process and the registered message is sent to every
// top-level window with wParam 0 and lParam that atom (0 when the text is longer than an
// atom holds). The sender waits until every player has handled it, so that the running
// player has taken the command line before the new one ends.
//
// Neither side waits on the other for ever: a sender gives up on every player that has
// not answered by its deadline (one that does not accept, one whose queue of waiting
// connections is full, one that is stopped), and a listener serves its peers side by
// side and drops one that has not sent its message within a second.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/win32/Types.h"

namespace platform {

class HandOffListener {
 public:
  // Starts listening for hand-offs to the instance name; they arrive as `message`.
  // Called on the user-interface thread. False when no socket can be had (the player
  // then runs without hearing from later starts). A listener that runs is replaced.
  static bool Start(const std::string& instance, UINT message);
  // Stops listening and removes the socket; hand-offs not yet handled are refused.
  static void Stop();
  static bool IsListening();

  // While the registered message of a hand-off is being handled: the working folder
  // (a Unix path) of the player that sent it, against which a relative path in its
  // text is meant. Empty outside that handling and for a sender that gave none.
  static const std::string& SenderFolder();

  // The user a peer must run as; normally the effective user of this process. Tests set
  // another to see a foreign peer refused; nullopt restores the normal one.
  static void SetPeerUidForTesting(std::optional<uid_t> uid);
};

// Hands the text (Windows-1252) to the listening players of this user and waits until
// each has handled or refused it, at most `timeoutMs` in all, connecting included.
// `folder` is the Unix folder that the text's relative paths are relative to; by default
// this process's working folder. Returns how many acted on it: the players of the same
// instance name.
int SendHandOff(const std::string& instance, const std::string& text, DWORD timeoutMs = 5000,
                const std::optional<std::string>& folder = std::nullopt);

}  // namespace platform
