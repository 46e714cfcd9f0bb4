#pragma once

#include "writer/FlatFileWriter.h"
#include "writer/xml/XmlText.h"

#include <memory>

namespace tabulex {

//! Writes a table as one HTML page: a fixed style block, one table, a row of field names and
//! a row per record. Names and values are page text, never markup: "&", "<", ">" and '"'
//! are escaped, and characters no page may hold are replaced, as TMarkupEscaper describes.
class THtmlWriter : public TFlatFileWriter {
public:
    std::string_view ClassName() const override { return "THtmlWriter"; }
    //! Opens the file and writes the page head and the header row.
    void BeforeWork() override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view value) override;
    void Write() override;
    //! Writes the closing lines and closes the file.
    void AfterWork() override;

private:
    void AppendCell(std::string_view text);

    std::unique_ptr<TMarkupEscaper> FEscaper;
};

} // namespace tabulex
