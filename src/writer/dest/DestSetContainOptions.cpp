/*
 * Helpers for folder containers that turn an item name into a file name and join it onto the
 * folder.
 */
#include "writer/dest/DestSetContainOptions.h"

#include "platform/Folders.h"

#include <filesystem>

namespace tabulex {

std::string TDestSetContainOptions::CleanName(const std::string& name) {
    return SafeFileNamePart(name);
}

std::string TDestSetContainOptions::InFolder(const std::string& folder, const std::string& name) {
    // std::filesystem joins with the platform's separator.
    return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

} // namespace tabulex
