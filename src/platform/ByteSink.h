#pragma once

#include <string>
#include <string_view>

namespace tabulex {

//! Where a writer's bytes go. The writer only appends; whoever made the sink completes it
//! (commits a file, reads the bytes back).
class TByteSink {
public:
    virtual ~TByteSink() = default;
    //! Appends bytes; throws when they cannot be kept.
    virtual void Write(std::string_view bytes) = 0;
};

//! Keeps every byte in memory, so that a test can compare exactly what a writer wrote.
class TMemorySink : public TByteSink {
public:
    void Write(std::string_view bytes) override { Bytes.append(bytes); }
    std::string Bytes;
};

} // namespace tabulex
