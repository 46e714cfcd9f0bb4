#pragma once

#include "platform/ByteSink.h"
#include "platform/OutputFile.h"
#include "writer/FileWriter.h"
#include "writer/TextEncoder.h"

#include <memory>
#include <string>
#include <string_view>

namespace tabulex {

//! The base of the text writers: encodes their text, with its byte-order mark, into a sink
//! they do not own, or into the output file when no sink is given.
class TFlatFileWriter : public TFileWriter {
public:
    TFlatFileWriter();
    ~TFlatFileWriter() override;

    std::string_view ClassName() const override { return "TFlatFileWriter"; }
    //! Closes and commits the file.
    void AfterWork() override { CloseFile(); }
    std::int64_t UnmappableCount() const override;
    std::string UnmappableCodePage() const override;

    //! Sends the bytes to sink, which the caller completes, instead of to an output file; sink
    //! outlives the writer's work.
    void SetSink(TByteSink* sink) { FSink = sink; }
    //! Without a sink, creates the folder and a fresh output file; then writes the
    //! byte-order mark.
    void OpenFile();
    //! Encodes text in the writer's encoding and appends it to the file.
    void WriteText(std::string_view text);
    //! Completes the file: the earlier one becomes ".bak" and the new one takes its name. A
    //! given sink is left to its owner.
    void CloseFile();
    bool IsOpen() const { return FOut == &FFileSink ? FStream.IsOpen() : FOut != nullptr; }

protected:
    void WriteBom();

private:
    //! The output file as a sink, when the writer makes its own.
    class TFileSink : public TByteSink {
    public:
        explicit TFileSink(TOutputFile& file) : FFile(file) {}
        void Write(std::string_view bytes) override { FFile.Write(bytes); }

    private:
        TOutputFile& FFile;
    };

    TOutputFile FStream;
    TFileSink FFileSink{FStream};
    TByteSink* FSink = nullptr;
    //! Where the bytes go while the output is open.
    TByteSink* FOut = nullptr;
    std::unique_ptr<TTextEncoder> FEncoder;
    std::string FScratch;
};

} // namespace tabulex
