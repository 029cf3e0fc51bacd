#pragma once
// A growable array of signed integers stored 1, 2, 4 or 8 bytes wide: the
// width grows with the largest magnitude seen, so small numbers stay small.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

class PackedInts {
public:
    void reserve(std::size_t n) { data_.reserve(n * width_); }
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return data_.capacity(); }

    // The buffer's size runs a few pages ahead of the values (its capacity
    // still doubles), so that a push is a width check and a store: no resize
    // per value, and no pages touched long before they are needed.
    void push(std::int64_t v)
    {
        const int w = widthFor(v);
        if (w > width_)
            widen(w);
        const std::size_t at = size_ * std::size_t(width_);
        if (at + std::size_t(width_) > data_.size())
            data_.resize(data_.size() + 4096);
        store(data_.data() + at, v);
        ++size_;
    }

    void set(std::size_t i, std::int64_t v)
    {
        const int w = widthFor(v);
        if (w > width_)
            widen(w);
        store(data_.data() + i * width_, v);
    }

    std::int64_t at(std::size_t i) const
    {
        const std::uint8_t *p = data_.data() + i * width_;
        switch (width_) {
        case 1: return static_cast<std::int8_t>(*p);
        case 2: { std::int16_t v; std::memcpy(&v, p, 2); return v; }
        case 4: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
        default: { std::int64_t v; std::memcpy(&v, p, 8); return v; }
        }
    }

private:
    static int widthFor(std::int64_t v)
    {
        if (v >= INT8_MIN && v <= INT8_MAX) return 1;
        if (v >= INT16_MIN && v <= INT16_MAX) return 2;
        if (v >= INT32_MIN && v <= INT32_MAX) return 4;
        return 8;
    }

    void store(std::uint8_t *p, std::int64_t v) const
    {
        switch (width_) {
        case 1: *p = static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); break;
        case 2: { const std::int16_t x = static_cast<std::int16_t>(v); std::memcpy(p, &x, 2); break; }
        case 4: { const std::int32_t x = static_cast<std::int32_t>(v); std::memcpy(p, &x, 4); break; }
        default: std::memcpy(p, &v, 8);
        }
    }

    void widen(int w)
    {
        std::vector<std::uint8_t> old;
        old.swap(data_);
        const int oldWidth = width_;
        data_.reserve(std::max(old.capacity() / oldWidth, size_ + 1) * w);
        data_.resize(size_ * w);
        PackedInts view;
        view.width_ = oldWidth;
        view.data_.swap(old);
        width_ = w;
        for (std::size_t i = 0; i < size_; ++i)
            store(data_.data() + i * w, view.at(i));
    }

    std::vector<std::uint8_t> data_;
    int width_ = 1;
    std::size_t size_ = 0;
};
