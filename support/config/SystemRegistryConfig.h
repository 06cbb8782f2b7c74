#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/config/BaseConfig.h"

namespace Qelt::Utils::Platform {
class RegistryKey;
class RegistryTreeWatch;
class WakeEvent;
}  // namespace Qelt::Utils::Platform

namespace Qelt::Senvara::Utils {

// Registry key paths, relative to the hive.
inline constexpr wchar_t configKeyPath[] = L"SOFTWARE\\Qelt\\QeltSenvara\\Config\\";
inline constexpr wchar_t subscriptionAuthKeyPath[] = L"SOFTWARE\\Qelt\\QeltSenvara\\SubscriptionAuth\\";
inline constexpr wchar_t emgConfigKeyPath[] = L"SOFTWARE\\Qelt\\QeltSenvara\\Config\\EMG";
inline constexpr wchar_t eyeTrackingConfigKeyPath[] = L"SOFTWARE\\Qelt\\QeltSenvara\\Config\\EyeTracking";
inline constexpr wchar_t faceCamConfigKeyPath[] = L"SOFTWARE\\Qelt\\QeltSenvara\\Config\\FaceCam";
inline constexpr wchar_t ppgConfigKeyPath[] = L"SOFTWARE\\Qelt\\QeltSenvara\\Config\\PPG";

// The configuration store over one registry key (see support/platform/RegistryStore.h for where keys
// live). Opens the key at construction (and creates it in read-write mode), reads, writes and deletes
// its values, and can watch it and the keys below it on a thread of its own. Failures raise
// ConfigurationError with the code of the configuration's table.
class SystemRegistryConfig : public BaseConfig {
public:
    // Selects the current user's hive instead of the local machine's for stores opened afterwards.
    static void setUseCurrentUser(bool useCurrentUser);

    SystemRegistryConfig(std::wstring keyPath, std::uint8_t mode);
    // Ends a running watch and closes the key; a failing close is logged, never raised.
    ~SystemRegistryConfig() override;

    bool isOpen() const override;
    void open() override;
    void close() override;

    // The registry's status; 160 for a name of 256 or more characters. REG_SZ data is UTF-16.
    long setValue(const std::string& name, std::uint32_t type, const std::uint8_t* data, std::size_t size);
    void writeValue(const std::string& name, std::uint32_t value);
    void writeValue(const std::string& name, std::string value);
    void writeValue(const std::string& name, std::wstring value);

    // Reads the value into data (size: capacity on entry, bytes stored on return; the buffer is zeroed
    // first). A value that is absent, of another type than asked, larger than the buffer or unreadable
    // raises code 6; a name of 256 or more characters raises code 8.
    void getValue(const std::string& name, std::uint32_t type, std::uint8_t* data, std::uint64_t& size) const;

    // A 4-byte REG_DWORD as std::uint32_t, or as std::uint16_t (code 10 above 65535).
    template <typename T>
    T readValue(const std::string& name) const;

    void deleteValue(const std::string& name);

    // Calls onChange on the watch thread whenever a value of the key or of a key below it changes, or a
    // key below it is added or removed. onChange may read values but must not start or stop the watch.
    bool startMonitoring(std::function<void()> onChange);
    void stopMonitoring();

private:
    enum class WatchEvent { change, terminate };

    bool createEvents();
    bool registerEvent();
    // For the change event: takes the pending notifications, telling in changed whether one counts.
    bool resetEvent(WatchEvent event, bool* changed = nullptr);
    // Sets the terminate event; a closed one is never signalled.
    bool setEvent();
    void threadFunction();
    void closeEvents();

    void writeOrRaise(const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data,
                      const char* failureText);

    std::unique_ptr<Qelt::Utils::Platform::RegistryKey> key_;
    std::unique_ptr<Qelt::Utils::Platform::RegistryTreeWatch> changeEvent_;
    std::unique_ptr<Qelt::Utils::Platform::WakeEvent> terminateEvent_;
    std::function<void()> onChange_;
    std::filesystem::path watchedDirectory_;
    std::mutex eventsLock_;  // guards creating, resetting, setting and closing the events
    std::future<void> monitor_;
};

template <>
std::uint32_t SystemRegistryConfig::readValue<std::uint32_t>(const std::string& name) const;
template <>
std::uint16_t SystemRegistryConfig::readValue<std::uint16_t>(const std::string& name) const;

}  // namespace Qelt::Senvara::Utils
