#include "writer/FlatFileWriter.h"

namespace tabulex {

TFlatFileWriter::TFlatFileWriter() = default;
TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::OpenFile() {
    // Checked before anything is made: a misspelt name must not pick an encoding silently.
    Encoding = CanonicalEncodingName(Encoding);
    if (!FSink)
        ForceFileFolder();
    FEncoder = std::make_unique<TTextEncoder>(Encoding);
    if (FSink) {
        FOut = FSink;
    } else {
        FStream.Open(ExpandedFileName);
        FOut = &FFileSink;
    }
    WriteBom();
}

void TFlatFileWriter::WriteBom() {
    FOut->Write(FEncoder->Bom());
}

void TFlatFileWriter::WriteText(std::string_view text) {
    if (FEncoder->Target() == TTextEncoder::TTarget::Utf8) {
        FOut->Write(text);
        return;
    }
    FScratch.clear();
    FEncoder->Encode(text, FScratch);
    FOut->Write(FScratch);
}

void TFlatFileWriter::CloseFile() {
    if (FOut == &FFileSink)
        FStream.Commit();
    else
        FOut = nullptr;
}

std::int64_t TFlatFileWriter::UnmappableCount() const {
    return FEncoder ? FEncoder->UnmappableCount() : 0;
}

std::string TFlatFileWriter::UnmappableCodePage() const {
    return FEncoder ? FEncoder->CodePage() : std::string();
}

} // namespace tabulex
