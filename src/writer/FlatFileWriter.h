#pragma once

#include "platform/OutputFile.h"
#include "writer/FileWriter.h"
#include "writer/TextEncoder.h"

#include <memory>
#include <string>
#include <string_view>

namespace tabulex {

//! The base of the text writers: owns the output file, its byte-order mark and encoding.
class TFlatFileWriter : public TFileWriter {
public:
    TFlatFileWriter();
    ~TFlatFileWriter() override;

    std::string_view ClassName() const override { return "TFlatFileWriter"; }
    //! Closes and commits the file.
    void AfterWork() override { CloseFile(); }
    std::int64_t UnmappableCount() const override;
    std::string UnmappableCodePage() const override;

    //! Creates the folder and a fresh output file, then writes the byte-order mark.
    void OpenFile();
    //! Encodes text in the writer's encoding and appends it to the file.
    void WriteText(std::string_view text);
    //! Completes the file: the earlier one becomes ".bak" and the new one takes its name.
    void CloseFile();
    bool IsOpen() const { return FStream.IsOpen(); }

protected:
    void WriteBom();

private:
    TOutputFile FStream;
    std::unique_ptr<TTextEncoder> FEncoder;
    std::string FScratch;
};

} // namespace tabulex
