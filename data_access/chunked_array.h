#pragma once
// A growable array of plain values in chunks of a fixed size that are never
// moved once written: growing copies nothing and touches each page once.
#include <cstddef>
#include <memory>
#include <vector>

namespace vettrel {

template <typename T>
class ChunkedArray {
public:
    static constexpr int ChunkShift = 12;
    static constexpr std::size_t ChunkValues = std::size_t(1) << ChunkShift;

    void reserve(std::size_t n) { chunks_.reserve((n + ChunkValues - 1) >> ChunkShift); }
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return chunks_.capacity() * sizeof(chunks_[0]) + chunks_.size() * ChunkValues * sizeof(T); }

    void push(T v)
    {
        const std::size_t in = size_ & (ChunkValues - 1);
        if (in == 0) // not value-initialised: pages are touched only as values fill them
            chunks_.emplace_back(new T[ChunkValues]);
        chunks_.back()[in] = v;
        ++size_;
    }

    const T &operator[](std::size_t i) const { return chunks_[i >> ChunkShift][i & (ChunkValues - 1)]; }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

} // namespace vettrel
