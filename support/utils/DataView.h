#pragma once

#include <cstddef>
#include <stdexcept>

namespace Qelt::Utils {

// A non-owning view over a run of elements; valid only while the owner of the elements lives.
template <typename T>
class DataView {
public:
    DataView() = default;
    DataView(T* data, std::size_t size) : size_(size), data_(data) {}
    DataView(const DataView&) = default;
    DataView& operator=(const DataView&) = default;
    virtual ~DataView() = default;

    T* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Bounds are compared without a sum, so offset + count cannot wrap around.
    DataView subview(std::size_t offset, std::size_t count) const {
        if (offset > size_ || count > size_ - offset) {
            throw std::out_of_range("subview cannot be greater than the size of the data view");
        }
        return DataView(data_ + offset, count);
    }

    DataView first(std::size_t count) const { return subview(0, count); }

    DataView last(std::size_t count) const {
        if (count > size_) {
            throw std::out_of_range("subview cannot be greater than the size of the data");
        }
        return subview(size_ - count, count);
    }

private:
    std::size_t size_ = 0;
    T* data_ = nullptr;
};

}  // namespace Qelt::Utils
