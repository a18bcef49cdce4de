#pragma once
// maze3d starts the window by handing its whole command line to maze3d-window, the binary beside
// it that links the desktop backend: the headless game maps no SDL, OpenGL or web view library,
// and the window process is still the one the player started (same process id, signals and
// standard streams).

namespace app {

// The name of the window's binary, in the same folder as maze3d.
inline constexpr const char* kWindowBinary = "maze3d-window";

// Replaces this process with maze3d-window and the same arguments. Returns only if there is no
// such binary (a build without the desktop backend) or it cannot be started (said in the log).
void startWindowBinary(char** argv);

}  // namespace app
