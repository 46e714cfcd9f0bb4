#pragma once

#include "model/DataConvertModel.h"

#include <memory>
#include <string>

namespace tabulex {

//! What kind of session this is: the session type and its source and destination types.
//! The set type (1-to-1, N-to-1, N-to-N) decides which classes every factory creates.
class TConvertTypeOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TConvertTypeOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() const override;

    bool Is1To1() const;
    bool IsNTo1() const;
    bool IsNToN() const;

    //! The text before the first "Set": "TableSet" gives "Table".
    static std::string BaseType(const std::string& type);
    //! Splits a session type name at its first "To".
    static std::unique_ptr<TConvertTypeOptions> FromConvertType(const std::string& convertType);
    //! The options of a session file's detected section, when both types are set.
    static std::unique_ptr<TConvertTypeOptions> FromSessionFile(const std::string& fileName);
    static std::unique_ptr<TConvertTypeOptions> FromSessionFile(const TIniFile& file);
    //! "Load", "Unload", "Import", "Export" or "Convert", by the first header found; or "".
    static std::string DetectSection(const std::string& fileName);
    static std::string DetectSection(const TIniFile& file);
    //! The destination format a session file names ("Csv" reads as "Txt").
    static std::string FileTypeOfSession(const std::string& fileName);
    static std::string FileTypeOfSession(const TIniFile& file);
    //! "tables" for table sets, "files" otherwise.
    static std::string ItemWord(const std::string& sourceType);

    std::unique_ptr<TConvertTypeOptions> Copy() const;

    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;
};

} // namespace tabulex
