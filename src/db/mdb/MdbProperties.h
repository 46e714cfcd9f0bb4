#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

//! The properties of one catalog object (its LvProp blob): one block for the object itself
//! (empty name) and one per column, each a list of name=value texts. The parser checks every
//! length against the blob and stops at the first record it cannot read, so a damaged blob
//! yields fewer properties, never a hang.
class TMdbProperties {
public:
    using TTextDecoder = std::function<void(std::string&, const std::uint8_t*, std::size_t)>;
    struct TBlock {
        std::string Name; //!< column name, empty for the object itself
        std::vector<std::pair<std::string, std::string>> Values;
    };

    //! Parses a KKD (Jet3) or MR2 (Jet4 and later) blob; text goes through decodeText.
    static TMdbProperties Parse(const std::uint8_t* data, std::size_t size,
                                const TTextDecoder& decodeText);

    const std::vector<TBlock>& Blocks() const { return FBlocks; }
    //! The block of a column (names compared without regard to ASCII case), or nullptr.
    const TBlock* Block(std::string_view name) const;
    //! A property's text, empty when missing.
    std::string Value(std::string_view block, std::string_view property) const;
    bool Has(std::string_view block, std::string_view property) const;

private:
    std::vector<TBlock> FBlocks;
};

} // namespace tabulex
