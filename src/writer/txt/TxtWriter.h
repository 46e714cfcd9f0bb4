#pragma once

#include "writer/FlatFileWriter.h"

#include <array>
#include <string>
#include <vector>

namespace tabulex {

//! Writes one record per line with a delimiter and a quote text: TXT, CSV, TSV and the
//! bad file of rejected records.
class TTxtWriter : public TFlatFileWriter {
public:
    std::string_view ClassName() const override { return "TTxtWriter"; }
    void BeforeWork() override;
    void BeginRecord() override { RecordText.clear(); }
    void SetValue(int index, std::string_view value) override;
    void Write() override;
    //! Closes the file and says in the log how many bare values had to be quoted.
    void AfterWork() override;

    //! "TAB" gives a tab and "WHITESPACE" a blank; any other text is used as it is.
    void SetDelimiterByName(const std::string& name);

    std::string Delimiter;
    std::string Quote;
    bool Header = false;
    bool Trailing = false;
    bool QuotedNumber = true;
    bool ReplaceCRLF = true;

private:
    void PrepareSpecialBytes();
    bool NeedsEscaping(std::string_view value) const;
    void AppendQuoted(std::string_view value, bool replaceBreaks);
    void AppendSeparator(std::size_t index);
    bool BreaksTheLine(std::string_view value, bool replaceBreaks) const;
    void AppendBare(std::string_view value);
    static std::string ReplaceBreaks(std::string_view value);
    void WriteHeader();

    std::vector<char> FNumeric;
    //! Bare values written in double quotes because they held the delimiter or a line break.
    long long FGuardedCount = 0;
    //! Bytes that start a quote or a line break: values without them are copied as they are.
    std::array<bool, 256> FSpecial{};
};

} // namespace tabulex
