#include "workbook/xlsx/XlsxDeflate.h"

#include "workbook/WorkbookError.h"
#include "workbook/WorkbookTempFile.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#include <zlib.h>

namespace tabulex {

namespace {
constexpr std::size_t kOutSize = 1 << 16;
//! Bytes handed to the compressing thread at once, and how many may wait for it: the rows
//! being formatted run ahead of the compression by at most this much memory.
constexpr std::size_t kBlockSize = 1 << 18;
constexpr std::size_t kMaxWaiting = 4;
} // namespace

//! The stream and the thread that runs it. Blocks are compressed in the order they came, on a
//! second core while the record loop formats the next rows; the scratch file is written by
//! that thread alone until the queue is empty again.
struct TXlsxDeflater::TState {
    TWorkbookTempFile& Temp;
    z_stream Stream{};
    std::string Out = std::string(kOutSize, '\0');
    TDeflatedRange Segment;
    std::string Block;

    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::string> Waiting;
    std::vector<std::string> Spare;
    bool Busy = false;
    bool Stopping = false;
    std::exception_ptr Failure;
    std::thread Worker;

    explicit TState(TWorkbookTempFile& temp) : Temp(temp) {}

    void Compress(std::string_view bytes, int flush);
    void Run();
    void Submit();
    //! Waits until every block handed over is compressed; rethrows what failed there.
    void Drain();
};

void TXlsxDeflater::TState::Compress(std::string_view bytes, int flush) {
    z_stream& z = Stream;
    Segment.Crc = UpdateCrc(Segment.Crc, bytes);
    Segment.RawLength += bytes.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(Out.data());
        z.avail_out = static_cast<uInt>(Out.size());
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            throw EWorkbookError("Cannot compress the workbook");
        const std::size_t made = Out.size() - z.avail_out;
        Temp.Append(std::string_view(Out.data(), made));
        Segment.Length += made;
        if (flush == Z_FINISH ? result == Z_STREAM_END : z.avail_out != 0)
            return;
    }
}

void TXlsxDeflater::TState::Run() {
    std::unique_lock lock(Mutex);
    for (;;) {
        Changed.wait(lock, [&] { return Stopping || !Waiting.empty(); });
        if (Stopping)
            return;
        std::string block = std::move(Waiting.front());
        Waiting.pop_front();
        Busy = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            Compress(block, Z_NO_FLUSH);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        Busy = false;
        block.clear();
        Spare.push_back(std::move(block));
        if (failure && !Failure)
            Failure = failure;
        Changed.notify_all();
    }
}

void TXlsxDeflater::TState::Submit() {
    std::unique_lock lock(Mutex);
    if (!Worker.joinable())
        Worker = std::thread([this] { Run(); });
    Changed.wait(lock, [&] { return Waiting.size() < kMaxWaiting || Failure; });
    if (Failure)
        std::rethrow_exception(Failure);
    Waiting.push_back(std::move(Block));
    Block.clear();
    if (!Spare.empty()) {
        Block = std::move(Spare.back());
        Spare.pop_back();
    }
    Changed.notify_all();
}

void TXlsxDeflater::TState::Drain() {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [&] { return (Waiting.empty() && !Busy) || Failure; });
    if (Failure)
        std::rethrow_exception(Failure);
}

TXlsxDeflater::TXlsxDeflater(TWorkbookTempFile& temp, int level) : F(new TState(temp)) {
    // Raw deflate (no zlib header): the ZIP entry carries the data as it is.
    if (deflateInit2(&F->Stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EWorkbookError("Cannot start compressing the workbook");
    F->Segment.Offset = temp.Size();
}

TXlsxDeflater::~TXlsxDeflater() {
    if (F->Worker.joinable()) {
        {
            std::lock_guard lock(F->Mutex);
            F->Stopping = true;
        }
        F->Changed.notify_all();
        F->Worker.join();
    }
    deflateEnd(&F->Stream);
}

void TXlsxDeflater::Write(std::string_view bytes) {
    if (F->Block.capacity() < kBlockSize)
        F->Block.reserve(kBlockSize);
    F->Block.append(bytes);
    if (F->Block.size() >= kBlockSize)
        F->Submit();
}

TDeflatedRange TXlsxDeflater::EndSegment(bool final) {
    F->Drain();
    // zlib counts input in 32 bits.
    constexpr std::size_t kPiece = 1u << 30;
    for (std::string_view rest = F->Block; !rest.empty();
         rest.remove_prefix(std::min(rest.size(), kPiece)))
        F->Compress(rest.substr(0, kPiece), Z_NO_FLUSH);
    F->Block.clear();
    F->Compress({}, final ? Z_FINISH : Z_SYNC_FLUSH);
    TDeflatedRange done = F->Segment;
    // The next segment may follow other data in the stream: it must not refer back.
    deflateReset(&F->Stream);
    F->Segment = {};
    F->Segment.Offset = F->Temp.Size();
    return done;
}

std::uint32_t CombineCrc(std::uint32_t crc, std::uint32_t crc2, std::uint64_t length2) {
    return static_cast<std::uint32_t>(crc32_combine(crc, crc2, static_cast<z_off_t>(length2)));
}

std::uint32_t UpdateCrc(std::uint32_t crc, std::string_view bytes) {
    // zlib answers a null buffer with the initial value, whatever crc was.
    if (bytes.empty())
        return crc;
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

} // namespace tabulex
