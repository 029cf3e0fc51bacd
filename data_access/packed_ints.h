#pragma once
// A growable array of signed integers stored 1, 2, 4 or 8 bytes wide, in
// chunks of a fixed number of values that are never moved once written: a
// chunk's width grows with the largest magnitude it holds, so small numbers
// stay small, and growing the array copies nothing (at most the one chunk
// that widens), so an open's peak memory is what it keeps.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vettrel {

class PackedInts {
public:
    static constexpr int ChunkShift = 12;
    static constexpr std::size_t ChunkValues = std::size_t(1) << ChunkShift;

    void reserve(std::size_t n) { chunks_.reserve((n + ChunkValues - 1) >> ChunkShift); }
    std::size_t size() const { return size_; }
    std::size_t bytes() const
    {
        std::size_t n = chunks_.capacity() * sizeof(Chunk);
        for (const Chunk &c : chunks_)
            n += ChunkValues * std::size_t(c.width);
        return n;
    }

    void push(std::int64_t v)
    {
        const std::size_t in = size_ & (ChunkValues - 1);
        if (in == 0) // a new chunk starts as wide as the last one: text ends only grow
            chunks_.push_back(Chunk::make(chunks_.empty() ? 1 : chunks_.back().width));
        Chunk &c = chunks_.back();
        const int w = widthFor(v);
        if (w > c.width)
            c.widen(w, in);
        c.store(in, v);
        ++size_;
    }

    std::int64_t at(std::size_t i) const { return chunks_[i >> ChunkShift].value(i & (ChunkValues - 1)); }

private:
    static int widthFor(std::int64_t v)
    {
        if (v >= INT8_MIN && v <= INT8_MAX) return 1;
        if (v >= INT16_MIN && v <= INT16_MAX) return 2;
        if (v >= INT32_MIN && v <= INT32_MAX) return 4;
        return 8;
    }

    struct Chunk {
        std::unique_ptr<std::uint8_t[]> data;
        int width;

        // Not value-initialised: pages are touched only as values fill them.
        static Chunk make(int width) { return {std::unique_ptr<std::uint8_t[]>(new std::uint8_t[ChunkValues * std::size_t(width)]), width}; }

        void store(std::size_t i, std::int64_t v)
        {
            std::uint8_t *p = data.get() + i * std::size_t(width);
            switch (width) {
            case 1: *p = static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); break;
            case 2: { const std::int16_t x = static_cast<std::int16_t>(v); std::memcpy(p, &x, 2); break; }
            case 4: { const std::int32_t x = static_cast<std::int32_t>(v); std::memcpy(p, &x, 4); break; }
            default: std::memcpy(p, &v, 8);
            }
        }

        // The first `count` values again at width `w`.
        void widen(int w, std::size_t count)
        {
            Chunk wider = make(w);
            for (std::size_t i = 0; i < count; ++i)
                wider.store(i, value(i));
            *this = std::move(wider);
        }

        std::int64_t value(std::size_t i) const
        {
            const std::uint8_t *p = data.get() + i * std::size_t(width);
            switch (width) {
            case 1: return static_cast<std::int8_t>(*p);
            case 2: { std::int16_t v; std::memcpy(&v, p, 2); return v; }
            case 4: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
            default: { std::int64_t v; std::memcpy(&v, p, 8); return v; }
            }
        }
    };

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

} // namespace vettrel
