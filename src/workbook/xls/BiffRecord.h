#pragma once

#include "platform/LittleEndian.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulex {

//! BIFF8 record types that the workbook code reads or writes.
enum TBiffType : std::uint16_t {
    btFormula = 0x0006,
    btEof = 0x000A,
    btCalcCount = 0x000C,
    btCalcMode = 0x000D,
    btPrecision = 0x000E,
    btRefMode = 0x000F,
    btDelta = 0x0010,
    btIteration = 0x0011,
    btProtect = 0x0012,
    btPassword = 0x0013,
    btHeader = 0x0014,
    btFooter = 0x0015,
    btExternSheet = 0x0017,
    btName = 0x0018,
    btWindowProtect = 0x0019,
    btDate1904 = 0x0022,
    btFilePass = 0x002F,
    btFont = 0x0031,
    btPrintHeaders = 0x002A,
    btPrintGridlines = 0x002B,
    btContinue = 0x003C,
    btWindow1 = 0x003D,
    btBackup = 0x0040,
    btCodePage = 0x0042,
    btDefColWidth = 0x0055,
    btWriteAccess = 0x005C,
    btSaveRecalc = 0x005F,
    btGuts = 0x0080,
    btWsBool = 0x0081,
    btGridSet = 0x0082,
    btHCenter = 0x0083,
    btVCenter = 0x0084,
    btBoundSheet = 0x0085,
    btCountry = 0x008C,
    btHideObj = 0x008D,
    btFnGroupCount = 0x009C,
    btSetup = 0x00A1,
    btMulRk = 0x00BD,
    btMulBlank = 0x00BE,
    btMms = 0x00C1,
    btRString = 0x00D6,
    btDbCell = 0x00D7,
    btBookBool = 0x00DA,
    btXf = 0x00E0,
    btInterfaceHdr = 0x00E1,
    btInterfaceEnd = 0x00E2,
    btSst = 0x00FC,
    btLabelSst = 0x00FD,
    btExtSst = 0x00FF,
    btRRTabId = 0x013D,
    btUsesElfs = 0x0160,
    btDsf = 0x0161,
    btSupBook = 0x01AE,
    btProt4Rev = 0x01AF,
    btRefreshAll = 0x01B7,
    btProt4RevPass = 0x01BC,
    btDimensions = 0x0200,
    btBlank = 0x0201,
    btNumber = 0x0203,
    btLabel = 0x0204,
    btBoolErr = 0x0205,
    btString = 0x0207,
    btRow = 0x0208,
    btIndex = 0x020B,
    btArray = 0x0221,
    btDefaultRowHeight = 0x0225,
    btTable = 0x0236,
    btWindow2 = 0x023E,
    btRk = 0x027E,
    btStyle = 0x0293,
    btFormat = 0x041E,
    btSharedFormula = 0x04BC,
    btBof = 0x0809,
};

//! Most data bytes one record may carry; longer contents continue in CONTINUE records.
constexpr std::size_t kBiffMaxData = 8224;
//! Record header: type and data length, two bytes each.
constexpr std::size_t kBiffHeader = 4;

inline void BiffPut8(std::string& out, std::uint8_t value) {
    out += static_cast<char>(value);
}

//! Appends one record, header and data; the data must fit one record.
void BiffAppendRecord(std::string& out, std::uint16_t type, std::string_view data);

//! The RK form of value (Excel's compact 32-bit number), if value has one that reads back as
//! exactly value: the value itself as a shortened double or a 30-bit integer, else the value
//! times 100 as an integer or a shortened double.
std::optional<std::uint32_t> BiffEncodeRk(double value);
double BiffDecodeRk(std::uint32_t rk);

//! A short sheet or font name: one length byte, one flags byte and the characters.
std::string BiffShortString(std::string_view utf8);
//! A text with a two-byte length (XLUnicodeString).
std::string BiffLongString(std::string_view utf8);
//! Decodes a string of either form at data[pos]; pos moves past it. lengthBytes is 1 or 2.
std::string BiffReadString(std::string_view data, std::size_t& pos, int lengthBytes);

} // namespace tabulex

namespace tabulex {

//! One record as read from a stream or built for one.
struct TBiffRecord {
    std::uint16_t Type = 0;
    std::string Data;
};

} // namespace tabulex
