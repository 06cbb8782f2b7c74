/*
 * Keeps registry-style keys and values in files: a key path is split on backslashes into checked
 * directory names under a hive directory, and each key's values sit in one JSON object file in
 * that directory. RegistryKey::open resolves the directory, optionally creates it, and holds it
 * open. setValue and deleteValue go through changeValues, which locks the directory, reads the
 * file, applies the edit and writes the whole object back, while queryValue reads without a lock.
 * encodeEntry converts raw registry bytes into JSON entries on the way in, and decodeEntry
 * converts them back on the way out. Every failure comes back as a registry status code, mostly
 * translated from errno.
 */
#include "support/platform/RegistryStore.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "support/platform/AtomicFile.h"
#include "support/platform/Environment.h"
#include "support/platform/FileDescriptor.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/UnicodeText.h"

namespace Qelt::Utils::Platform {
namespace {

namespace Status = RegistryStatusCode;

// Maps an errno to the nearest registry status; 0 gives success, and any errno not listed, such as
// EIO, falls to registryIoFailed.
RegistryStatus statusFromErrno(int error) {
    switch (error) {
        case 0:
            return Status::success;
        case ENOENT:
            return Status::fileNotFound;
        case ENOTDIR:
            return Status::pathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return Status::accessDenied;
        case EBADF:
            return Status::invalidHandle;
        case ENAMETOOLONG:
            return Status::filenameTooLong;
        case ENOSPC:
        case EDQUOT:
            return Status::diskFull;
        default:
            return Status::registryIoFailed;
    }
}

// A value name is stored as a JSON member name: it must be UTF-8 without nulls.
bool isStorableName(const std::string& name) {
    return name.find('\0') == std::string::npos && utf8ToUtf16(name).has_value();
}

// A component becomes one directory name, so it may not be empty, "." or "..", hold a separator,
// or equal the values file's name, which would clash with the parent key's values file.
bool isValidKeyComponent(const std::string& component) {
    return !component.empty() && component != "." && component != ".." &&
           component != registryValuesFileName && component.find('/') == std::string::npos &&
           isStorableName(component);
}

// Splits on backslashes and keeps empty pieces so they can be refused: "Software\App\" gives
// "Software", "App" and "", the trailing "" is dropped and the rest is valid, while "A\\B" keeps
// an empty middle piece and fails. An empty path gives no components, which opens the hive
// directory itself.
std::optional<std::vector<std::string>> splitKeyPath(const std::string& keyPath) {
    std::vector<std::string> components;
    if (keyPath.empty()) {
        return components;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = keyPath.find('\\', start);
        components.push_back(
            keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Only one trailing empty piece is dropped, and only after another piece, so "\" leaves [""]
    // and is refused, as is "A" followed by two separators.
    if (components.size() > 1 && components.back().empty()) {
        components.pop_back();
    }
    if (!std::all_of(components.begin(), components.end(), isValidKeyComponent)) {
        return std::nullopt;
    }
    return components;
}

// Folds only A to Z, so the bytes of multi-byte UTF-8 characters must match exactly: "Name" equals
// "NAME", but "É" and "é" differ.
bool equalsIgnoringAsciiCase(const std::string& left, const std::string& right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

// Value names compare without regard to ASCII case, as in the registry.
std::optional<std::string> findStoredName(const Json::Value& values, const std::string& name) {
    for (const std::string& stored : values.getMemberNames()) {
        if (equalsIgnoringAsciiCase(stored, name)) {
            return stored;
        }
    }
    return std::nullopt;
}

struct StoredValue {
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
};

// Accepts only the two shapes encodeEntry writes: REG_DWORD with an unsigned JSON number and
// REG_SZ with a string that converts to UTF-16. Anything else, including a missing "data", gives
// nothing, which queryValue reports as corrupt.
std::optional<StoredValue> decodeEntry(const Json::Value& entry) {
    if (!entry.isObject() || !entry["type"].isString()) {
        return std::nullopt;
    }
    const std::string type = entry["type"].asString();
    const Json::Value& data = entry["data"];
    if (type == "REG_DWORD" && data.isUInt()) {
        return StoredValue{REG_DWORD, dwordData(data.asUInt())};
    }
    if (type == "REG_SZ" && data.isString()) {
        std::optional<std::u16string> units = utf8ToUtf16(data.asString());
        if (!units) {
            return std::nullopt;
        }
        // stringData restores the terminating null that encodeEntry stripped, so a stored "Hi"
        // comes back as 6 bytes.
        return StoredValue{REG_SZ, stringData(*units)};
    }
    return std::nullopt;
}

// Null data is accepted only with size 0, which suits an empty REG_SZ. REG_DWORD needs exactly 4
// bytes and REG_SZ an even count; every other type or size gives nothing.
std::optional<Json::Value> encodeEntry(std::uint32_t type, const std::uint8_t* data, std::size_t size) {
    if (data == nullptr && size != 0) {
        return std::nullopt;
    }
    Json::Value entry(Json::objectValue);
    if (type == REG_DWORD && size == 4) {
        entry["type"] = "REG_DWORD";
        entry["data"] = static_cast<Json::UInt>(dwordFromData(data));
        return entry;
    }
    if (type == REG_SZ && size % 2 == 0) {
        std::u16string units;
        for (std::size_t i = 0; i < size; i += 2) {
            // Pairs the bytes little-endian into UTF-16 units, so 0x48 0x00 0x69 0x00 0x00 0x00
            // becomes "Hi" plus one null unit, which the next step drops.
            units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        }
        if (!units.empty() && units.back() == u'\0') {
            units.pop_back();
        }
        std::optional<std::string> text = utf16ToUtf8(units);
        if (!text) {
            return std::nullopt;
        }
        entry["type"] = "REG_SZ";
        entry["data"] = Json::Value(text->data(), text->data() + text->size());
        return entry;
    }
    return std::nullopt;
}

// Serialises writers of one key across threads and processes.
class DirectoryLock {
public:
    // Blocks until it holds an exclusive flock on the key's directory, retrying when a signal
    // interrupts, and keeps the errno of any other failure for error().
    explicit DirectoryLock(int descriptor) : descriptor_(descriptor) {
        while ((result_ = flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        error_ = result_ == 0 ? 0 : errno;
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock() {
        if (result_ == 0) {
            flock(descriptor_, LOCK_UN);
        }
    }
    int error() const { return error_; }

private:
    int descriptor_;
    int result_;
    int error_;
};

// A read that fails for another reason than absence; problem, when given, receives why.
RegistryStatus unreadable(int error, std::string* problem) {
    if (problem != nullptr) {
        *problem = std::string("it cannot be read (") + std::strerror(error) + ")";
    }
    return statusFromErrno(error);
}

RegistryStatus corrupt(const char* why, std::string* problem) {
    if (problem != nullptr) {
        *problem = why;
    }
    return Status::registryCorrupt;
}

// A missing values file reads as an empty object, so a new key simply has no values. Otherwise the
// file is read in 4096-byte chunks up to end of file, and interrupted reads are retried.
RegistryStatus readValues(int directory, Json::Value& values, std::string* problem = nullptr) {
    FileDescriptor file(openat(directory, registryValuesFileName, O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            values = Json::Value(Json::objectValue);
            return Status::success;
        }
        return unreadable(errno, problem);
    }
    std::string document;
    char chunk[4096];
    while (true) {
        const ssize_t count = read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return unreadable(errno, problem);
        }
        if (count == 0) {
            break;
        }
        document.append(chunk, static_cast<std::size_t>(count));
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // Only an absent file counts as empty; a file holding nothing but whitespace is reported as
    // corrupt.
    if (document.find_first_not_of(" \t\r\n") == std::string::npos) {
        return corrupt("it is empty", problem);
    }
    if (!reader->parse(document.data(), document.data() + document.size(), &values, &errors)) {
        return corrupt("it is not valid JSON", problem);
    }
    if (!values.isObject()) {
        return corrupt("it does not hold a JSON object of values", problem);
    }
    return Status::success;
}

// Writes with four-space indentation, raw UTF-8 instead of escapes, and a final newline;
// replaceFileIn returns an errno value, 0 on success, which becomes the status.
RegistryStatus writeValues(int directory, const Json::Value& values) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "    ";
    builder["emitUTF8"] = true;
    return statusFromErrno(
        replaceFileIn(directory, registryValuesFileName, Json::writeString(builder, values) + "\n"));
}

// Reads the key's values, lets change alter them and writes them back, all under the key's lock.
template <typename Change>
RegistryStatus changeValues(int directory, Change change) {
    // The lock comes first and covers the read, the change and the write, so no other locking
    // writer can replace the file in between; readers take no lock.
    DirectoryLock lock(directory);
    if (lock.error() != 0) {
        return statusFromErrno(lock.error());
    }
    Json::Value values;
    // An unreadable or corrupt file stops here, before change runs, so it is never overwritten. A
    // change that fails, such as deleting an absent value, also skips the write.
    if (const RegistryStatus status = readValues(directory, values); status != Status::success) {
        return status;
    }
    if (const RegistryStatus status = change(values); status != Status::success) {
        return status;
    }
    return writeValues(directory, values);
}

}  // namespace

// Little-endian: 0x12345678 becomes 0x78 0x56 0x34 0x12; dwordFromData reverses this and reads
// exactly 4 bytes.
std::vector<std::uint8_t> dwordData(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::uint32_t dwordFromData(const std::uint8_t* data) {
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

// Two bytes per unit, low byte first, plus a null unit: u"Hi" gives 0x48 0x00 0x69 0x00 0x00 0x00,
// and the unit 0x20AC gives 0xAC 0x20.
std::vector<std::uint8_t> stringData(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t unit : text + u'\0') {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// A non-empty root variable places both hives under it. Otherwise the local machine hive has a
// fixed location, and the current user hive lives under the user's configuration folder. When that
// folder is unknown, the path is empty, which open reports as pathNotFound.
std::filesystem::path registryHiveDirectory(RegistryHive hive) {
    const char* hiveName = hive == RegistryHive::localMachine ? "HKLM" : "HKCU";
    if (std::optional<std::string> root = readEnvironment("SENVARA_REGISTRY_ROOT"); root && !root->empty()) {
        return std::filesystem::path(*root) / hiveName;
    }
    if (hive == RegistryHive::localMachine) {
        return std::filesystem::path("/etc/qelt/registry") / hiveName;
    }
    const std::string config = userConfigFolder();
    return config.empty() ? std::filesystem::path()
                          : std::filesystem::path(config) / "qelt" / "registry" / hiveName;
}

RegistryStatus RegistryKey::open(RegistryHive hive, const std::string& keyPath, bool writable, bool create,
                                 std::unique_ptr<RegistryKey>& key) {
    key.reset();
    const std::optional<std::vector<std::string>> components = splitKeyPath(keyPath);
    if (!components) {
        return Status::badPathname;
    }
    std::filesystem::path directory = registryHiveDirectory(hive);
    if (directory.empty()) {
        return Status::pathNotFound;
    }
    for (const std::string& component : *components) {
        directory /= component;
    }
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) {
            return statusFromErrno(error.value());
        }
    }
    // O_DIRECTORY makes a path that names a plain file fail with ENOTDIR, reported as
    // pathNotFound.
    FileDescriptor descriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.get() < 0) {
        return statusFromErrno(errno);
    }
    // Execute permission is needed to reach files inside the directory, and write permission to
    // replace the values file; AT_EACCESS checks the effective user and group.
    const int access = writable ? (R_OK | W_OK | X_OK) : (R_OK | X_OK);
    if (faccessat(descriptor.get(), ".", access, AT_EACCESS) != 0) {
        return statusFromErrno(errno);
    }
    key.reset(new RegistryKey(std::move(descriptor), std::move(directory)));
    return Status::success;
}

RegistryKey::RegistryKey(FileDescriptor descriptor, std::filesystem::path directory)
    : descriptor_(std::move(descriptor)), directory_(std::move(directory)) {}

RegistryKey::~RegistryKey() = default;

RegistryStatus RegistryKey::close() {
    return descriptor_.close() ? Status::success : statusFromErrno(errno);
}

RegistryStatus RegistryKey::setValue(const std::string& name, std::uint32_t type, const std::uint8_t* data,
                                     std::size_t size) {
    if (isClosed()) {
        return Status::invalidHandle;
    }
    const std::optional<Json::Value> entry = encodeEntry(type, data, size);
    if (!isStorableName(name) || !entry) {
        return Status::invalidParameter;
    }
    return changeValues(descriptor_.get(), [&](Json::Value& values) {
        // Reuses the stored spelling of a case-insensitive match, so setting "COLOR" over a stored
        // "Color" replaces that entry instead of adding a second one.
        values[findStoredName(values, name).value_or(name)] = *entry;
        return Status::success;
    });
}

RegistryStatus RegistryKey::queryValue(const std::string& name, std::uint32_t* type, std::uint8_t* data,
                                       std::size_t* size, std::string* problem) const {
    if (isClosed()) {
        return Status::invalidHandle;
    }
    // A buffer without a size to bound it is refused. A null size with null data is allowed and
    // only reports the type.
    if (size == nullptr && data != nullptr) {
        return Status::invalidParameter;
    }
    // A name that could never be stored cannot exist, so it reads as absent rather than invalid.
    if (!isStorableName(name)) {
        return Status::fileNotFound;
    }
    Json::Value values;
    if (const RegistryStatus status = readValues(descriptor_.get(), values, problem);
        status != Status::success) {
        return status;
    }
    const std::optional<std::string> stored = findStoredName(values, name);
    if (!stored) {
        return Status::fileNotFound;
    }
    const std::optional<StoredValue> value = decodeEntry(values[*stored]);
    if (!value) {
        return corrupt("its entry is no valid REG_DWORD or REG_SZ", problem);
    }
    if (type != nullptr) {
        *type = value->type;
    }
    if (size == nullptr) {
        return Status::success;
    }
    // Example: a REG_SZ "Hi" needs 6 bytes. With a capacity of 4, size becomes 6 and moreData
    // returns without writing; with 6 or more, all 6 bytes are copied.
    const std::size_t capacity = *size;
    *size = value->bytes.size();
    if (data == nullptr) {
        return Status::success;
    }
    if (capacity < value->bytes.size()) {
        return Status::moreData;
    }
    std::copy(value->bytes.begin(), value->bytes.end(), data);
    return Status::success;
}

RegistryStatus RegistryKey::deleteValue(const std::string& name) {
    if (isClosed()) {
        return Status::invalidHandle;
    }
    if (!isStorableName(name)) {
        return Status::fileNotFound;
    }
    // An absent name fails inside the change, so the file is not rewritten, and a key without a
    // values file never gains one here.
    return changeValues(descriptor_.get(), [&](Json::Value& values) {
        const std::optional<std::string> stored = findStoredName(values, name);
        if (!stored) {
            return Status::fileNotFound;
        }
        values.removeMember(*stored);
        return Status::success;
    });
}

}  // namespace Qelt::Utils::Platform
