#pragma once

#include "base/bytes.h"

#include <algorithm>
#include <memory>
#include <span>

// The bytes in a heap block of exactly their size: a decoder reading past the end of its
// input trips the address sanitizer.
class ExactCopy
{
public:
    explicit ExactCopy(const Bytes &bytes)
        : m_block(std::make_unique<std::uint8_t[]>(bytes.size())), m_size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), m_block.get());
    }

    std::span<const std::uint8_t> span() const { return {m_block.get(), m_size}; }

private:
    std::unique_ptr<std::uint8_t[]> m_block;
    std::size_t m_size;
};
