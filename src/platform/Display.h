#pragma once

namespace tabulex {

//! Whether a window system is there to open windows on (X11, Wayland, or a Qt platform the
//! environment names, such as "offscreen").
bool HasDisplay();

} // namespace tabulex
