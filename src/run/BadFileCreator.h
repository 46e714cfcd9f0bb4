#pragma once

#include "writer/txt/TxtWriter.h"

#include <string>

namespace tabulex {

class TDataReader;

//! Copies rejected records of a source into a comma-separated UTF-8 file. Failures here are
//! only logged: they never stop a conversion.
class TBadFileCreator {
public:
    TBadFileCreator();

    void Init(TDataReader* reader);
    void StartCreate() { HasRows = false; }
    //! Appends the current record of the reader, opening the file first when needed.
    void WriteRow();
    //! Completes the file, or deletes it when no record was rejected.
    void Finish();

    std::string FileName;
    bool HasRows = false;
    bool IsOpen = false;
    TDataReader* Reader = nullptr;
    TTxtWriter Writer;
    int ColumnCount = 0;

private:
    void OpenFile();
};

} // namespace tabulex
