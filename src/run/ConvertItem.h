#pragma once

#include "run/BadFileCreator.h"

#include <memory>

namespace tabulex {

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertSession;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TPartRowDataReader;
class TSourceOptions;

//! The current item of a session: its option objects, and the reader, writer and bad file
//! they make for the record converter.
class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();

    //! Takes the option objects of the session's current item (after its ConfigOne).
    void ConfigFrom(TConvertSession& session);
    //! Makes the reader and (unless a shared writer is already open) the writer.
    void Prepare();
    //! Sets up the bad file and checks the column counts once the reader is open.
    void DoAfterDataReaderOpen();
    TBadFileCreator& BadFileCreator() { return *FBadFileCreator; }
    //! True when this item's records go into a writer that several items share.
    bool SharesWriter() const;
    //! BeforeWork of the writer; remembered so that a shared writer starts only once.
    void StartWriter();
    //! AfterWork of the writer, at most once per start.
    void FinishWriter();
    //! Drops a started writer without completing it: its file is never committed, so the
    //! target keeps what it held before the run.
    void AbandonWriter();

    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
    bool IsMultiItem = false;
    TDataReader* DataReader = nullptr;
    TDataWriter* DataWriter = nullptr;
    //! The writer's BeforeWork ran and its AfterWork has not yet.
    bool WriterStarted = false;

private:
    void ConfigDataReaderWithConvertRowsSelectOptions();
    void CheckColumnCount() const;
    void MatchColumnsByName();

    std::unique_ptr<TBadFileCreator> FBadFileCreator;
    std::unique_ptr<TPartRowDataReader> FRowWindow;
};

} // namespace tabulex
