#pragma once

#include "platform/Object.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tabulex {

//! A name and file extensions that select a format, as the one-line form and file names do
//! ("csv", ".csv").
struct TOutputFileKind {
    std::string_view Name;
    std::string_view DestType; //!< the destination type it selects
    std::array<std::string_view, 2> Extensions;
    std::string_view PresetKey = {}; //!< an export option it sets, e.g. "JsonFormat"
    std::string_view PresetValue = {};
};

//! One output format, described once, in its own folder (writer/<format>/).
struct TOutputFormat {
    //! "Txt": the family name of its export options ("TxtExportOptions") and its pages
    std::string_view Name;
    std::vector<std::string_view> DestTypes; //!< every destination type it writes
    std::vector<TOutputFileKind> FileKinds;
    std::unique_ptr<TObject> (*NewExportOptions)();
    //! Options of its own for a folder of its files ("<Name>FolderContainOptions"); null when
    //! the plain folder's serve.
    std::unique_ptr<TObject> (*NewFolderContainOptions)() = nullptr;
    //! Whether its files are text in a chosen encoding (a workbook is not).
    bool Encoded = true;
    //! The one-line form's format options it takes besides "encoding" ("delimiter", "sheet").
    std::vector<std::string_view> OneLineOptions = {};
    //! The session key by which a folder of its files names their kind ("FileType"); empty
    //! when the destination type tells.
    std::string_view FolderKindKey = {};
};

//! Every output format, in the order the program lists them.
std::span<const TOutputFormat* const> OutputFormats();
//! The format of a session that names none: delimited text.
const TOutputFormat& DefaultOutputFormat();
//! The format that writes a destination type ("Csv" is delimited text); null when none does.
const TOutputFormat* FindOutputFormat(std::string_view destType);

} // namespace tabulex
