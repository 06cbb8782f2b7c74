#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>

namespace Qelt::Senvara::Utils {

// The common base of the configuration stores: what the store reads (a file path or a registry key
// path), whether it has been read, the lock over its contents and its mode.
class BaseConfig {
public:
    static constexpr std::uint8_t readWriteMode = 1;

    BaseConfig(const std::wstring& source, std::uint8_t mode);
    virtual ~BaseConfig() = default;

    BaseConfig(const BaseConfig&) = delete;
    BaseConfig& operator=(const BaseConfig&) = delete;

    virtual bool isOpen() const;
    virtual void open() = 0;
    virtual void close() = 0;

    const std::wstring& getSource() const { return source_; }

protected:
    std::wstring source_;
    bool loaded_ = false;
    mutable std::shared_mutex lock_;  // guards the store's contents
    std::uint8_t mode_;
};

}  // namespace Qelt::Senvara::Utils
