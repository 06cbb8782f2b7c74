/*
 * Keeps one registry key open through the platform RegistryKey and turns its statuses into
 * ConfigurationError codes. open() picks the hive from a process-wide flag and, in read-write
 * mode, creates a missing key. Watching runs on a std::async thread: startMonitoring builds a tree
 * watch and a wake event and aims the watch at the key's directory. The thread then waits on both,
 * calling onChange_ after each counted change and re-arming, until stopMonitoring sets the wake
 * event. eventsLock_ serializes the events between callers and that thread.
 */
#include "support/config/SystemRegistryConfig.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "support/config/ConfigurationErrors.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"
#include "support/platform/RegistryStore.h"
#include "support/platform/RegistryWatch.h"
#include "support/platform/UnicodeText.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Senvara::Utils {
namespace {

namespace Platform = Qelt::Utils::Platform;
namespace Status = Platform::RegistryStatusCode;
using Abi::ConfigurationError;

// Longer key paths raise keyPathTooLong in open() before the lock is taken or the registry is
// touched; the count is of characters in source_.
constexpr std::size_t maximumKeyPathLength = 259;
// Value names are std::string, so this counts bytes: a 255-byte name passes and a 256-byte name
// fails in setValue, getValue and deleteValue.
constexpr std::size_t maximumValueNameLength = 255;

// Only open() reads it, so a change affects later opens, including reopening an existing store,
// but not keys already open; being atomic, any thread may set it.
std::atomic<bool> useCurrentUserHive{false};

// Used for absent values, mismatched types and wrong sizes alike, so callers see the single code
// valueAbsent for all of them.
[[noreturn]] void raiseValueAbsent(const std::string& name) {
    logAndRaise("Requested subkey, " + name + " is not present in configuration.",
                ConfigurationCode::valueAbsent);
}

std::string registryTypeName(std::uint32_t type) {
    switch (type) {
        case Platform::REG_SZ:
            return "REG_SZ";
        case Platform::REG_DWORD:
            return "REG_DWORD";
        default:
            return "type " + std::to_string(type);
    }
}

}  // namespace

void SystemRegistryConfig::setUseCurrentUser(bool useCurrentUser) {
    useCurrentUserHive = useCurrentUser;
}

SystemRegistryConfig::SystemRegistryConfig(std::wstring keyPath, std::uint8_t mode)
    : BaseConfig(keyPath, mode) {
    open();
}

// The watch stops first because its thread may still be running onChange_, which may read values
// through key_ while close() releases it.
SystemRegistryConfig::~SystemRegistryConfig() {
    try {
        stopMonitoring();
        close();
    } catch (const std::exception&) {
        // close() has logged its failure; a destructor must not end the process with it.
    }
}

bool SystemRegistryConfig::isOpen() const {
    return key_ != nullptr;
}

void SystemRegistryConfig::open() {
    if (source_.size() > maximumKeyPathLength) {
        logAndRaise("Registry Primary key name is too long.", ConfigurationCode::keyPathTooLong);
    }
    std::unique_lock<std::shared_mutex> guard(lock_);
    // Any mode other than readWriteMode opens the key read-only and never creates it.
    const bool writable = mode_ == readWriteMode;
    const Platform::RegistryHive hive =
        useCurrentUserHive ? Platform::RegistryHive::currentUser : Platform::RegistryHive::localMachine;
    std::string path;
    // Starting at badPathname sends a path that fails to narrow through to the last branch, which
    // raises notOpened with that status.
    Platform::RegistryStatus status = Status::badPathname;
    try {
        path = toNarrowString(source_);
        // The first attempt passes false for the create flag; only the read-write retry below
        // passes true.
        status = Platform::RegistryKey::open(hive, path, writable, false, key_);
    } catch (const std::range_error&) {
        // A key path that is no valid text names no key.
    }
    if (status == Status::success) {
        return;
    }
    if (status == Status::fileNotFound) {
        // Read-only, a missing key raises sourceNotFound (1); read-write, it is created, and a
        // failed creation raises accessRefused (3).
        if (!writable) {
            logAndRaise("Error opening registry: File Not Found.", ConfigurationCode::sourceNotFound);
        }
        if (Platform::RegistryKey::open(hive, path, writable, true, key_) != Status::success) {
            logAndRaise("Error opening registry: File Not Found.", ConfigurationCode::accessRefused);
        }
        return;
    }
    if (status == Status::accessDenied) {
        throw ConfigurationError("Error opening registry: Access Denied.", ConfigurationCode::accessRefused);
    }
    logAndRaise("Error opening registry: " + std::to_string(status), ConfigurationCode::notOpened);
}

void SystemRegistryConfig::close() {
    // Taken, unlike on the registry, so that closing never races a reader of the key.
    std::unique_lock<std::shared_mutex> guard(lock_);
    // With no key this returns at once, so closing twice, or after a failed open, does nothing.
    if (!key_) {
        return;
    }
    // A failed close raises notClosed before the reset, so key_ stays set and isOpen() still
    // reports true.
    if (key_->close() != Status::success) {
        logAndRaise("Close subkey failed.", ConfigurationCode::notClosed);
    }
    key_.reset();
}

long SystemRegistryConfig::setValue(const std::string& name, std::uint32_t type, const std::uint8_t* data,
                                    std::size_t size) {
    // Returns a status rather than raising; the writeValue overloads turn it into valueNotWritten
    // through writeOrRaise.
    if (name.size() > maximumValueNameLength) {
        return Status::badArguments;
    }
    std::unique_lock<std::shared_mutex> guard(lock_);
    return key_ ? key_->setValue(name, type, data, size) : Status::invalidHandle;
}

void SystemRegistryConfig::writeOrRaise(const std::string& name, std::uint32_t type,
                                        const std::vector<std::uint8_t>& data, const char* failureText) {
    // Any status but success, including badArguments for a long name or invalidHandle with no key,
    // raises valueNotWritten with the caller's text.
    if (setValue(name, type, data.data(), data.size()) != Status::success) {
        logAndRaise(failureText, ConfigurationCode::valueNotWritten);
    }
}

void SystemRegistryConfig::writeValue(const std::string& name, std::uint32_t value) {
    writeOrRaise(name, Platform::REG_DWORD, Platform::dwordData(value),
                 "Failed to set uint32_t vairable to registry");
}

void SystemRegistryConfig::writeValue(const std::string& name, std::string value) {
    const char* failureText = "Failed to set string vairable to registry";
    const std::optional<std::u16string> text = Platform::utf8ToUtf16(value);
    if (!text) {
        logAndRaise(failureText, ConfigurationCode::valueNotWritten);
    }
    writeOrRaise(name, Platform::REG_SZ, Platform::stringData(*text), failureText);
}

void SystemRegistryConfig::writeValue(const std::string& name, std::wstring value) {
    const char* failureText = "Failed to set wstring vairable to registry";
    std::optional<std::u16string> text;
    try {
        // A range_error from narrowing leaves text empty, so an unconvertible wide string is
        // refused like malformed UTF-8, before the registry is touched.
        text = Platform::utf8ToUtf16(toNarrowString(value));
    } catch (const std::range_error&) {
    }
    if (!text) {
        logAndRaise(failureText, ConfigurationCode::valueNotWritten);
    }
    writeOrRaise(name, Platform::REG_SZ, Platform::stringData(*text), failureText);
}

void SystemRegistryConfig::getValue(const std::string& name, std::uint32_t type, std::uint8_t* data,
                                    std::uint64_t& size) const {
    if (name.size() > maximumValueNameLength) {
        SENVARA_LOG_INFO(abiLogModule, "Requested subkey is too long.");
        throw ConfigurationError("Requested subkey is too long.", ConfigurationCode::valueNameTooLong);
    }
    // A value that does not fill the buffer must not leave old bytes in it.
    if (data != nullptr) {
        std::memset(data, 0, static_cast<std::size_t>(size));
    }
    std::uint32_t storedType = 0;
    // In as the buffer's capacity, out as the stored size; it is copied back to size only on
    // success.
    std::size_t storedSize = static_cast<std::size_t>(size);
    Platform::RegistryStatus status = Status::invalidHandle;
    std::string problem;
    std::filesystem::path valuesFile;
    {
        std::unique_lock<std::shared_mutex> guard(lock_);
        if (key_) {
            // queryValue may fill problem with its own reason, which the warning below prefers
            // over the type text.
            status = key_->queryValue(name, &storedType, data, &storedSize, &problem);
            valuesFile = key_->directory() / Platform::registryValuesFileName;
        }
    }
    // Only a value of the asked type that fits the buffer is read: anything else (a text's bytes, a
    // part of a longer value, an unreadable entry) would reach the caller as if it were the value, so
    // it reads as no value at all.
    if (status != Status::success || storedType != type) {
        if (data != nullptr) {
            // Cleared again because a failed or mismatched query may have left part of a value in
            // the buffer.
            std::memset(data, 0, static_cast<std::size_t>(size));
        }
        // The absent-value text alone would hide that a value is there but unusable: say which file
        // and why, so that whoever set it learns it was ignored.
        if (problem.empty() && (status == Status::success || status == Status::moreData) &&
            storedType != type) {
            // For example, a REG_SZ value read as REG_DWORD gives "it is stored as REG_SZ, not
            // REG_DWORD".
            problem = "it is stored as " + registryTypeName(storedType) + ", not " + registryTypeName(type);
        }
        // A value that is simply absent leaves problem empty and logs nothing before the raise.
        if (!problem.empty()) {
            SENVARA_LOG_WARN(abiLogModule, "Ignoring registry value " << name << " in " << valuesFile.string()
                                                                      << ": " << problem);
        }
        raiseValueAbsent(name);
    }
    size = storedSize;
}

template <>
std::uint32_t SystemRegistryConfig::readValue<std::uint32_t>(const std::string& name) const {
    std::uint8_t bytes[4] = {};
    std::uint64_t size = sizeof bytes;
    getValue(name, Platform::REG_DWORD, bytes, size);
    // A REG_DWORD stored with fewer than 4 bytes, say 2, passes getValue but is refused here; a
    // longer one already fails inside getValue because it does not fit.
    if (size != sizeof bytes) {
        raiseValueAbsent(name);
    }
    return Platform::dwordFromData(bytes);
}

template <>
std::uint16_t SystemRegistryConfig::readValue<std::uint16_t>(const std::string& name) const {
    const std::uint32_t number = readValue<std::uint32_t>(name);
    // 65535 is returned; 65536 raises valueTooLarge, thrown without a log line.
    if (number > 0xFFFF) {
        throw ConfigurationError("Value too large (expected uint16_t).", ConfigurationCode::valueTooLarge);
    }
    return static_cast<std::uint16_t>(number);
}

void SystemRegistryConfig::deleteValue(const std::string& name) {
    if (name.size() > maximumValueNameLength) {
        logAndRaise("Requested subkey is too long.", ConfigurationCode::valueNameTooLong);
    }
    Platform::RegistryStatus status = Status::invalidHandle;
    {
        std::unique_lock<std::shared_mutex> guard(lock_);
        if (key_) {
            status = key_->deleteValue(name);
        }
    }
    if (status != Status::success) {
        logAndRaise("Delete subkey " + name + " failed." + std::to_string(status),
                    ConfigurationCode::valueNotDeleted);
    }
}

bool SystemRegistryConfig::startMonitoring(std::function<void()> onChange) {
    // Ending any earlier watch first keeps a single thread, and onChange_ is replaced only after
    // that thread has finished with it.
    stopMonitoring();
    onChange_ = std::move(onChange);
    {
        std::shared_lock<std::shared_mutex> guard(lock_);
        watchedDirectory_ = key_ ? key_->directory() : std::filesystem::path();
    }
    if (!createEvents() || !registerEvent()) {
        closeEvents();
        return false;
    }
    // The thread uses this, so the destructor's stopMonitoring must end it before the members are
    // destroyed.
    monitor_ = std::async(std::launch::async, [this] { threadFunction(); });
    return true;
}

void SystemRegistryConfig::stopMonitoring() {
    if (!monitor_.valid()) {
        return;
    }
    // If the thread already ended and closed its events, setEvent finds none and the wait returns
    // at once.
    setEvent();
    monitor_.wait();
    monitor_ = std::future<void>();
}

bool SystemRegistryConfig::createEvents() {
    std::lock_guard<std::mutex> guard(eventsLock_);
    bool created = true;
    // Both events are attempted even when the first fails, so each failure is logged; closeEvents
    // accepts either being null.
    changeEvent_ = Platform::RegistryTreeWatch::create();
    if (!changeEvent_) {
        SENVARA_LOG_ERROR(abiLogModule, "Error in CreateEvent " << errno << "." << std::endl);
        created = false;
    }
    terminateEvent_ = Platform::WakeEvent::create();
    if (!terminateEvent_) {
        SENVARA_LOG_ERROR(abiLogModule, "Error in CreateEvent " << errno << "." << std::endl);
        created = false;
    }
    return created;
}

bool SystemRegistryConfig::registerEvent() {
    // Called only by startMonitoring before the thread starts and by the thread itself to re-arm
    // after a change; an empty directory, as when no key is open, is reported as EBADF.
    if (watchedDirectory_.empty() || !changeEvent_->watch(watchedDirectory_)) {
        const int error = watchedDirectory_.empty() ? EBADF : errno;
        SENVARA_LOG_ERROR(abiLogModule, "Error in RegNotifyChangeKeyValue " << error << "." << std::endl);
        return false;
    }
    return true;
}

bool SystemRegistryConfig::resetEvent(WatchEvent event, bool* changed) {
    std::lock_guard<std::mutex> guard(eventsLock_);
    bool anyChange = false;
    const bool reset =
        event == WatchEvent::change ? changeEvent_->takeChanges(anyChange) : terminateEvent_->reset();
    if (!reset) {
        SENVARA_LOG_ERROR(abiLogModule, "Error in ResetEvent " << errno << "." << std::endl);
    }
    if (changed != nullptr) {
        *changed = anyChange;
    }
    return reset;
}

bool SystemRegistryConfig::setEvent() {
    std::lock_guard<std::mutex> guard(eventsLock_);
    // The watch thread closes the events when it ends; a closed event is never signalled.
    if (!terminateEvent_) {
        return false;
    }
    if (!terminateEvent_->set()) {
        SENVARA_LOG_ERROR(abiLogModule, "Failed to trigger terminate event to monitor: " << errno);
        return false;
    }
    return true;
}

void SystemRegistryConfig::threadFunction() {
    bool running = true;
    while (running) {
        switch (changeEvent_->waitForChangeOr(*terminateEvent_)) {
            case Platform::RegistryTreeWatch::WaitResult::changed: {
                // The notifications are taken before onChange runs: they stay pending until read, and
                // the store's own temporary files are not changes of the key.
                bool changed = false;
                running = resetEvent(WatchEvent::change, &changed);
                if (running && changed) {
                    try {
                        // A std::exception from the handler is logged and the watch goes on; other
                        // exception types are not caught here.
                        onChange_();
                    } catch (const std::exception& error) {
                        SENVARA_LOG_ERROR(abiLogModule,
                                          "Exception thrown by the change handler: " << error.what());
                    }
                }
                // Each change is followed by a fresh watch call, and a failed reset or re-arm ends
                // the thread.
                running = running && registerEvent();
                break;
            }
            case Platform::RegistryTreeWatch::WaitResult::woken:
                resetEvent(WatchEvent::terminate);
                running = false;
                break;
            case Platform::RegistryTreeWatch::WaitResult::failed:
                SENVARA_LOG_ERROR(abiLogModule, "Error in WaitForSingleObject " << errno << "." << std::endl);
                running = false;
                break;
        }
    }
    // Closing here, under eventsLock_, is what makes a later setEvent find no event and return
    // false.
    closeEvents();
}

void SystemRegistryConfig::closeEvents() {
    std::lock_guard<std::mutex> guard(eventsLock_);
    // Each event is closed with its failure logged separately, and both pointers are reset even
    // when a close fails.
    if (changeEvent_ && !changeEvent_->close()) {
        SENVARA_LOG_ERROR(abiLogModule, "Error in CloseHandle " << errno << "." << std::endl);
    }
    if (terminateEvent_ && !terminateEvent_->close()) {
        SENVARA_LOG_ERROR(abiLogModule, "Error in CloseHandle " << errno << "." << std::endl);
    }
    changeEvent_.reset();
    terminateEvent_.reset();
}

}  // namespace Qelt::Senvara::Utils
