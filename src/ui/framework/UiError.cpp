/*
 * Formats the cast error and throws it; the function never returns.
 */
#include "ui/framework/UiError.h"

namespace tabulex::ui {

void RaiseCastError(std::string_view expected, std::string_view target, std::string_view actual) {
    throw TUiError("Cast Error: " + std::string(expected) + " to " + std::string(target) +
                   ", Real type: " + std::string(actual));
}

} // namespace tabulex::ui
