#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/platform/FileDescriptor.h"

// A file-backed stand-in for the system registry. Each hive is a directory tree: a key is a
// directory (its path split on '\'), and all values of one key live in the file "values.json" inside
// that directory, as a JSON object from value name to {"type": "REG_DWORD" or "REG_SZ", "data": ...}.
// Value names therefore never become path parts. Hive locations:
//   local machine  /etc/qelt/registry/HKLM
//   current user   $XDG_CONFIG_HOME/qelt/registry/HKCU (~/.config/qelt/registry/HKCU when unset)
// When SENVARA_REGISTRY_ROOT is set, it replaces the directory that holds both hives
// ($SENVARA_REGISTRY_ROOT/HKLM and $SENVARA_REGISTRY_ROOT/HKCU).
namespace Qelt::Utils::Platform {

// Value types and status codes keep the registry's numbers, so that logged texts read the same.
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_DWORD = 4;

// REG_DWORD data: 4 bytes, little-endian.
std::vector<std::uint8_t> dwordData(std::uint32_t value);
std::uint32_t dwordFromData(const std::uint8_t* data);

// REG_SZ data: UTF-16LE with the terminating null, so (units + 1) x 2 bytes.
std::vector<std::uint8_t> stringData(const std::u16string& text);

using RegistryStatus = long;

namespace RegistryStatusCode {
constexpr RegistryStatus success = 0;
constexpr RegistryStatus fileNotFound = 2;
constexpr RegistryStatus pathNotFound = 3;
constexpr RegistryStatus accessDenied = 5;
constexpr RegistryStatus invalidHandle = 6;
constexpr RegistryStatus invalidParameter = 87;
constexpr RegistryStatus diskFull = 112;
constexpr RegistryStatus badArguments = 160;
constexpr RegistryStatus badPathname = 161;
constexpr RegistryStatus filenameTooLong = 206;
constexpr RegistryStatus moreData = 234;
constexpr RegistryStatus registryCorrupt = 1015;
constexpr RegistryStatus registryIoFailed = 1016;
}  // namespace RegistryStatusCode

enum class RegistryHive { localMachine, currentUser };

// The file inside a key's directory that holds all its values.
inline constexpr char registryValuesFileName[] = "values.json";

// The directory of a hive, following the rules above; the directory may not exist yet.
std::filesystem::path registryHiveDirectory(RegistryHive hive);

// An open key. Writes replace "values.json" through a temporary file and a rename, under an
// exclusive lock on the key's directory, so readers never see a half-written file and writers in
// other processes do not lose each other's values. A file that does not parse is never overwritten.
class RegistryKey {
public:
    // Opens the key at keyPath (UTF-8, components separated by '\'; one trailing '\' is allowed).
    // Empty, "." and ".." components, and components holding '/' are refused. With create, missing
    // keys are made. writable asks for the right to change the key. On failure key stays empty.
    static RegistryStatus open(RegistryHive hive, const std::string& keyPath, bool writable, bool create,
                               std::unique_ptr<RegistryKey>& key);

    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey();

    // Releases the key's directory; the key is closed afterwards even when this reports a failure.
    RegistryStatus close();
    bool isClosed() const { return !descriptor_.isOpen(); }

    // REG_DWORD data is 4 little-endian bytes; REG_SZ data is UTF-16LE, normally with a terminating
    // null. Other types and sizes are refused with invalidParameter.
    RegistryStatus setValue(const std::string& name, std::uint32_t type, const std::uint8_t* data,
                            std::size_t size);

    // As the registry's query: size holds the buffer's capacity on entry and the value's size on
    // return; a buffer too small gives moreData and leaves it unwritten; a null data only asks the size.
    // When the values file or the value's entry cannot be read, problem (if given) receives why, in
    // words for a log line; an absent file or value is no problem.
    RegistryStatus queryValue(const std::string& name, std::uint32_t* type, std::uint8_t* data,
                              std::size_t* size, std::string* problem = nullptr) const;

    RegistryStatus deleteValue(const std::string& name);

    const std::filesystem::path& directory() const { return directory_; }

private:
    RegistryKey(FileDescriptor descriptor, std::filesystem::path directory);

    FileDescriptor descriptor_;
    std::filesystem::path directory_;
};

}  // namespace Qelt::Utils::Platform
