#include "player/DirectXVersion.h"

// The player's media layer is built in and gives everything the highest level stood
// for (drawing surfaces, video with frame stepping, music): there is nothing to probe.
int ProbeDirectXVersion() { return 0x801; }
