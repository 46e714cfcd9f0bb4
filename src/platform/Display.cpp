/*
 * Reports a display whenever DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set and non-empty; it
 * never tries to connect.
 */
#include "platform/Display.h"

#include <cstdlib>
#include <initializer_list>

namespace tabulex {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

} // namespace tabulex
