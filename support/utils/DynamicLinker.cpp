/*
 * Loads shared libraries at run time, optionally after a signature check, and looks up entry
 * points in them. An opened library is held by a LoadedLibrary that closes it on destruction.
 * loadLibrary returns a handle sharing that owner, so the library stays open while any copy of the
 * handle lives. Entry points taken from it are meant to be used only while that is so.
 */
#include "support/utils/DynamicLinker.h"

#include <stdexcept>

#include "support/utils/CryptUtil.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Utils {
namespace {

// The system's error codes, kept so that the texts read as on the original platform (where a function
// missing from a dependency is code 127 too).
constexpr int moduleNotFoundCode = 126;
constexpr int dependencyNotFoundCode = 127;
constexpr int badModuleFormatCode = 193;

// A missing symbol shares the dependency code and text. Every other failure gives code 193 with no
// reason appended.
std::string loadFailureText(Platform::LoadFailure failure) {
    switch (failure) {
        case Platform::LoadFailure::libraryNotFound:
            return "Error loading module. Error code: " + std::to_string(moduleNotFoundCode) +
                   "; Library not found.";
        case Platform::LoadFailure::dependencyNotFound:
        case Platform::LoadFailure::symbolNotFound:
            return "Error loading module. Error code: " + std::to_string(dependencyNotFoundCode) +
                   "; Dependent library not found.";
        default:
            return "Error loading module. Error code: " + std::to_string(badModuleFormatCode);
    }
}

// Not copyable, so closeLibrary runs once for each opened library.
struct LoadedLibrary {
    explicit LoadedLibrary(Platform::NativeLibrary library) : library(library) {}
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    ~LoadedLibrary() { Platform::closeLibrary(library); }
    Platform::NativeLibrary library;
};

}  // namespace

// The default check asks a fresh CryptUtil, which accepts no file, so loadLibrary with verify
// always throws.
WinDynamicLinker::WinDynamicLinker()
    : WinDynamicLinker([](const std::wstring& path) { return CryptUtil().verifySignature(path); }) {}

WinDynamicLinker::WinDynamicLinker(SignatureCheck signatureCheck)
    : signatureCheck_(std::move(signatureCheck)) {}

ModuleHandle WinDynamicLinker::loadLibrary(const std::wstring& path, bool verify) {
    // The check runs before opening, so a rejected file is never loaded.
    if (verify && !signatureCheck_(path)) {
        throw std::runtime_error("The module could not be loaded.");
    }
    const Platform::LoadResult loaded = Platform::openLibrary(Senvara::Utils::toNarrowString(path));
    if (loaded.library == nullptr) {
        throw std::runtime_error(loadFailureText(loaded.failure));
    }
    // The handle points at the library inside an owner that unloads it with the last copy.
    auto owner = std::make_shared<LoadedLibrary>(loaded.library);
    // Aliasing constructor: the handle points at the library field but shares ownership of the
    // whole owner.
    return ModuleHandle(owner, &owner->library);
}

EntryPoints WinDynamicLinker::getFunctions(ModuleHandle module, const std::vector<std::string>& names) {
    if (!module) {
        throw std::logic_error("Unable to load module, the argument is null.");
    }
    EntryPoints found;
    for (const std::string& name : names) {
        // A null address counts as not found and leaves the name out of the map.
        if (EntryPoint address = getFunction(*module, name.c_str())) {
            found[name] = address;
        }
    }
    return found;
}

EntryPoint WinDynamicLinker::getFunction(Platform::NativeLibrary module, const char* name) {
    return reinterpret_cast<EntryPoint>(Platform::findSymbol(module, name));
}

ModuleHandle WinDynamicLinker::loadedProgram() {
    // A plain shared pointer with no LoadedLibrary behind it, so releasing it calls no
    // closeLibrary.
    return std::make_shared<Platform::NativeLibrary>(Platform::loadedProgram());
}

std::unique_ptr<IDynamicLinker> createDynamicLinker() {
    return std::make_unique<WinDynamicLinker>();
}

}  // namespace Qelt::Utils
