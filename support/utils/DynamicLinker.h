#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/platform/DynamicLibraries.h"

// Loading a module at run time, optionally only after its code signature has been verified, and
// finding entry points in it by name.
namespace Qelt::Utils {

// A loaded module. The handle made by loadLibrary unloads the module when its last copy is released.
using ModuleHandle = std::shared_ptr<Platform::NativeLibrary>;

// An entry point; cast it to the function type it has.
using EntryPoint = void (*)();
using EntryPoints = std::map<std::string, EntryPoint>;

// Whether the file at the path carries a valid code signature.
using SignatureCheck = std::function<bool(const std::wstring& path)>;

class IDynamicLinker {
public:
    virtual ~IDynamicLinker() = default;
    virtual ModuleHandle loadLibrary(const std::wstring& path, bool verify) = 0;
    virtual EntryPoints getFunctions(ModuleHandle module, const std::vector<std::string>& names) = 0;
};

class WinDynamicLinker : public IDynamicLinker {
public:
    // Verifies with the code-signing queries, which fail closed on this system: no file carries a
    // signature that could be checked, so a verified load loads nothing.
    WinDynamicLinker();
    explicit WinDynamicLinker(SignatureCheck signatureCheck);

    // Loads the module; with verify, only when the signature check accepts the file, else throws
    // std::runtime_error "The module could not be loaded.". A load failure throws std::runtime_error
    // "Error loading module. Error code: " with the code and, for a missing file or a missing dependency,
    // what is missing.
    ModuleHandle loadLibrary(const std::wstring& path, bool verify) override;

    // The entry points found among the names; names the module lacks are left out. Throws
    // std::logic_error "Unable to load module, the argument is null." for an empty handle.
    EntryPoints getFunctions(ModuleHandle module, const std::vector<std::string>& names) override;

    virtual EntryPoint getFunction(Platform::NativeLibrary module, const char* name);

    // The program and the libraries it has loaded already; releasing this handle unloads nothing.
    static ModuleHandle loadedProgram();

private:
    SignatureCheck signatureCheck_;
};

std::unique_ptr<IDynamicLinker> createDynamicLinker();

}  // namespace Qelt::Utils
