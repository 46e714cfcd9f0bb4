#pragma once

#include "workbook/xlsx/XlsxPackage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

//! The XML declaration every part the program writes starts with.
inline constexpr const char* kXlsxDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

//! An attribute with its leading space: ` name="value"`, the value escaped.
std::string XlsxAttribute(std::string_view name, std::string_view value);

//! One `<si>` item of the shared strings; edge spaces are kept by xml:space.
std::string XlsxSharedStringItem(std::string_view text);
//! The start tag of a shared-strings part with its reference and unique counts.
std::string XlsxSharedStringsStart(std::uint64_t references, std::uint64_t unique);

//! The one style a new workbook needs.
std::string XlsxStylesXml();
//! A relationships part listing relationships in order.
std::string XlsxRelationshipsXml(const std::vector<TXlsxRelationship>& relationships);

using TXlsxTypeList = std::vector<std::pair<std::string, std::string>>;
//! The content types part: defaults by extension, then overrides by part name.
std::string XlsxContentTypesXml(const TXlsxTypeList& defaults, const TXlsxTypeList& overrides);

//! The extended properties naming the worksheets; extras are elements kept from the file,
//! placed where the application puts them.
std::string XlsxAppXml(const std::vector<std::string>& names, const std::string& extras);

//! A new workbook part around its `<sheet>` elements.
std::string XlsxWorkbookXml(const std::string& sheetList);
//! The start of a new worksheet up to its `<sheetData>`.
std::string XlsxWorksheetStart(const std::string& range, bool selected);
//! The end of a new worksheet from its `</sheetData>`.
std::string XlsxWorksheetEnd();

} // namespace tabulex
