/*
 * Keeps the published factory as a single non-owning pointer. Current throws logic_error until
 * SetCurrent is given one, and passing null unpublishes it.
 */
#include "model/SessionObjectFactory.h"

#include <stdexcept>

namespace tabulex {

namespace {
TSessionObjectFactory* gCurrent = nullptr;
} // namespace

TSessionObjectFactory& TSessionObjectFactory::Current() {
    if (!gCurrent)
        throw std::logic_error("No session object factory has been published");
    return *gCurrent;
}

void TSessionObjectFactory::SetCurrent(TSessionObjectFactory* factory) {
    gCurrent = factory;
}

} // namespace tabulex
