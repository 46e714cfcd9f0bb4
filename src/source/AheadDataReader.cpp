#include "source/AheadDataReader.h"

#include <stdexcept>
#include <utility>

namespace tabulex {

namespace {
// A block is handed over when it holds this many rows or bytes, whichever comes first: few
// enough hand-overs to cost nothing, small enough that the waiting blocks stay a few MB.
constexpr int kBlockRows = 1024;
constexpr std::size_t kBlockBytes = 1 << 20;
constexpr std::size_t kMaxReadyBlocks = 3;
} // namespace

void TAheadDataReader::TBlock::Clear() {
    Bytes.clear();
    Ends.clear();
    Nulls.clear();
    Errors.clear();
    Rows = 0;
    Last = false;
    EndError = nullptr;
    EndIndex = 0;
}

TAheadDataReader::TAheadDataReader(TDataReader* inner, std::function<bool()> mayReadAhead)
    : TNamed(inner), FMayReadAhead(std::move(mayReadAhead)) {}

TAheadDataReader::~TAheadDataReader() {
    Stop();
}

int TAheadDataReader::RecordIndex() const {
    return ReadsAhead() ? FRecordIndex : Inner()->RecordIndex();
}

void TAheadDataReader::Open() {
    Stop();
    FStarted = false;
    FEnded = false;
    Inner()->Open();
}

void TAheadDataReader::Close() {
    Stop();
    Inner()->Close();
}

void TAheadDataReader::StartOnce() {
    if (FStarted)
        return;
    FStarted = true;
    if (!FMayReadAhead() || !Inner()->HasNext())
        return;
    FColumns = Inner()->ColumnCount();
    FRecordIndex = Inner()->RecordIndex();
    FStopping = false;
    FWorker = std::thread([this] { Produce(); });
    if (!TakeBlock() || FCurrent->Rows == 0)
        FEnded = true;
}

void TAheadDataReader::Stop() {
    if (!FWorker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStopping = true;
    }
    FChanged.notify_all();
    FWorker.join();
    FReady.clear();
    FFree.clear();
    FCurrent.reset();
    FEnded = true;
}

void TAheadDataReader::GotoIndex(int index) {
    if (!FStarted) {
        // Before the first row is asked for, the inner reader moves itself (its own checks
        // and all), and the reading ahead starts from where it stands.
        Inner()->GotoIndex(index);
        return;
    }
    if (!ReadsAhead()) {
        Inner()->GotoIndex(index);
        return;
    }
    while (FRecordIndex < index && HasNext())
        Next();
}

bool TAheadDataReader::HasNext() {
    StartOnce();
    if (!ReadsAhead())
        return Inner()->HasNext();
    return !FEnded;
}

void TAheadDataReader::Next() {
    StartOnce();
    if (!ReadsAhead()) {
        Inner()->Next();
        return;
    }
    if (FEnded)
        return;
    ++FRecordIndex;
    ++FRow;
    while (FRow >= FCurrent->Rows) {
        if (FCurrent->Last) {
            FEnded = true;
            if (std::exception_ptr error = std::exchange(FCurrent->EndError, nullptr)) {
                FRecordIndex = FCurrent->EndIndex;
                std::rethrow_exception(error);
            }
            return;
        }
        if (!TakeBlock()) {
            FEnded = true;
            return;
        }
    }
}

std::size_t TAheadDataReader::ValueIndex(int column) const {
    if (FEnded)
        throw std::runtime_error("The query has no current row.");
    if (column < 0 || column >= FColumns)
        throw std::out_of_range("There is no column " + std::to_string(column) + ".");
    return static_cast<std::size_t>(FRow) * static_cast<std::size_t>(FColumns) +
           static_cast<std::size_t>(column);
}

std::string_view TAheadDataReader::RawValue(int column) {
    StartOnce();
    if (!ReadsAhead())
        return Inner()->FilteredValue(column);
    const std::size_t index = ValueIndex(column);
    for (const auto& [at, error] : FCurrent->Errors)
        if (at == index)
            std::rethrow_exception(error);
    const std::size_t start = index == 0 ? 0 : FCurrent->Ends[index - 1];
    return std::string_view(FCurrent->Bytes).substr(start, FCurrent->Ends[index] - start);
}

bool TAheadDataReader::IsNull(int column) {
    StartOnce();
    if (!ReadsAhead())
        return Inner()->IsNull(column);
    return FCurrent->Nulls[ValueIndex(column)] != 0;
}

// --- the reading thread ---

void TAheadDataReader::Produce() {
    for (;;) {
        std::unique_ptr<TBlock> block = FreeBlock();
        if (!block)
            return;
        try {
            while (block->Rows < kBlockRows && block->Bytes.size() < kBlockBytes && !FStopping) {
                if (!Inner()->HasNext()) {
                    block->Last = true;
                    break;
                }
                ReadRow(*block, FColumns);
                ++block->Rows;
                Inner()->Next();
            }
        } catch (...) {
            block->EndError = std::current_exception();
            block->EndIndex = Inner()->RecordIndex();
            block->Last = true;
        }
        const bool last = block->Last;
        Deliver(std::move(block));
        if (last)
            return;
    }
}

void TAheadDataReader::ReadRow(TBlock& block, int columns) {
    for (int column = 0; column < columns; ++column) {
        bool null = false;
        try {
            const std::string_view value = Inner()->FilteredValue(column);
            block.Bytes.append(value);
            null = value.empty() && Inner()->IsNull(column);
        } catch (...) {
            block.Errors.emplace_back(block.Ends.size(), std::current_exception());
        }
        block.Ends.push_back(block.Bytes.size());
        block.Nulls.push_back(null ? 1 : 0);
    }
}

std::unique_ptr<TAheadDataReader::TBlock> TAheadDataReader::FreeBlock() {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FStopping || FReady.size() < kMaxReadyBlocks; });
    if (FStopping)
        return nullptr;
    std::unique_ptr<TBlock> block;
    if (FFree.empty()) {
        block = std::make_unique<TBlock>();
    } else {
        block = std::move(FFree.back());
        FFree.pop_back();
    }
    block->Clear();
    return block;
}

void TAheadDataReader::Deliver(std::unique_ptr<TBlock> block) {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FReady.push_back(std::move(block));
    }
    FChanged.notify_all();
}

bool TAheadDataReader::TakeBlock() {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FStopping || !FReady.empty(); });
    if (FReady.empty())
        return false;
    if (FCurrent)
        FFree.push_back(std::move(FCurrent));
    FCurrent = std::move(FReady.front());
    FReady.pop_front();
    FRow = 0;
    lock.unlock();
    FChanged.notify_all();
    return true;
}

} // namespace tabulex
