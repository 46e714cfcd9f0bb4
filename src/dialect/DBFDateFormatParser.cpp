/*
 * Builds the DBF list of rewrite formats from the Access list, keeping its order but leaving out
 * four formats.
 */
#include "dialect/DBFDateFormatParser.h"

#include <algorithm>

namespace tabulex {

std::vector<std::string> TDBFDateFormatParser::RewriteFormats() const {
    std::vector<std::string> formats = TAccessDateFormatParser::RewriteFormats();
    // Erase-remove drops every copy of each listed format; one absent from the Access list changes
    // nothing.
    for (const char* accessOnly : {"yyyy_mm_dd hh24:mi:ss", "yyyy_mm_dd hh24_mi_ss",
                                   "dd/mon/yyyy:hh24:mi:ss TZR", "yyyy-mm-dd hh24:mi:ss UTC"})
        formats.erase(std::remove(formats.begin(), formats.end(), accessOnly), formats.end());
    return formats;
}

} // namespace tabulex
