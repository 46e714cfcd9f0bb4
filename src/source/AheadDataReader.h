#pragma once

#include "platform/ClassName.h"
#include "source/FilterDataReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tabulex {

//! Reads the inner reader's rows on a thread of its own, blocks of rows ahead of the record
//! loop, so that decoding pages and writing the output run on two cores. The loop sees the
//! values, NULLs and errors the inner reader gives, row by row and in order; an error of a
//! row's move comes where the move would have raised it. Only a few blocks wait at a time,
//! so memory stays flat. When mayReadAhead says no after the inner reader opens (a statement
//! SQLite runs belongs to the thread that opened it), every call goes straight through.
class TAheadDataReader : public TNamed<TAheadDataReader, TFilterDataReader> {
public:
    TAheadDataReader(TDataReader* inner, std::function<bool()> mayReadAhead);
    ~TAheadDataReader() override;
    TAheadDataReader(const TAheadDataReader&) = delete;
    TAheadDataReader& operator=(const TAheadDataReader&) = delete;

    int RecordIndex() const override;
    std::string PositionText() const override { return TDataReader::PositionText(); }
    void Open() override;
    void Close() override;
    void GotoIndex(int index) override;
    bool HasNext() override;
    void Next() override;
    std::string_view RawValue(int column) override;
    std::string_view FilteredValue(int column) override { return RawValue(column); }
    bool IsNull(int column) override;
    bool RecordCountUnknown() const override { return Inner()->RecordCountUnknown(); }

    //! Whether the rows are being read on the second thread.
    bool ReadsAhead() const { return FWorker.joinable(); }

private:
    struct TBlock {
        std::string Bytes;               // the values, one after another
        std::vector<std::uint32_t> Ends; // where each value ends in Bytes
        std::vector<char> Nulls;
        std::vector<std::pair<std::size_t, std::exception_ptr>> Errors; // by value
        int Rows = 0;
        bool Last = false;
        std::exception_ptr EndError; // the move past the last row failed
        int EndIndex = 0;            // and left the inner reader's index here
        void Clear();
    };

    void StartOnce();
    void Stop();
    void Produce();
    void ReadRow(TBlock& block, int columns);
    std::unique_ptr<TBlock> FreeBlock();
    void Deliver(std::unique_ptr<TBlock> block);
    //! Waits for the next block; false when the worker was stopped.
    bool TakeBlock();
    std::size_t ValueIndex(int column) const;

    std::function<bool()> FMayReadAhead;
    bool FStarted = false;
    bool FEnded = false;
    int FColumns = 0;
    std::unique_ptr<TBlock> FCurrent;
    int FRow = 0;

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TBlock>> FReady;
    std::vector<std::unique_ptr<TBlock>> FFree;
    std::atomic<bool> FStopping = false;
    std::thread FWorker;
};

} // namespace tabulex
