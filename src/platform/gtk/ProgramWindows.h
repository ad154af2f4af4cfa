// Other programs' top-level windows on the X display (the backend's SeesProgramWindows
// and PlaceProgramWindow are written in ProgramWindows.cpp).
#pragma once

namespace platform::gtk {

// The process that owns a window of the display: the one its _NET_WM_PID names, else
// the one the X server says made it (X-Resource); 0 when neither tells.
int ProgramWindowOwner(unsigned long xWindow);

}  // namespace platform::gtk
