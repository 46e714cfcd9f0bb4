#include "writer/FlatFileWriter.h"

namespace tabulex {

TFlatFileWriter::TFlatFileWriter() = default;
TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::OpenFile() {
    // Checked before anything is made: a misspelt name must not pick an encoding silently.
    Encoding = CanonicalEncodingName(Encoding);
    ForceFileFolder();
    FEncoder = std::make_unique<TTextEncoder>(Encoding);
    FStream.Open(ExpandedFileName);
    WriteBom();
}

void TFlatFileWriter::WriteBom() {
    FStream.Write(FEncoder->Bom());
}

void TFlatFileWriter::WriteText(std::string_view text) {
    if (FEncoder->Target() == TTextEncoder::TTarget::Utf8) {
        FStream.Write(text);
        return;
    }
    FScratch.clear();
    FEncoder->Encode(text, FScratch);
    FStream.Write(FScratch);
}

void TFlatFileWriter::CloseFile() {
    FStream.Commit();
}

std::int64_t TFlatFileWriter::UnmappableCount() const {
    return FEncoder ? FEncoder->UnmappableCount() : 0;
}

std::string TFlatFileWriter::UnmappableCodePage() const {
    return FEncoder ? FEncoder->CodePage() : std::string();
}

} // namespace tabulex
