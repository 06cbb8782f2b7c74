#include "support/platform/DynamicLibraries.h"

#include <dlfcn.h>

namespace Qelt::Utils::Platform {
namespace {

// The loader reports a missing file as "<name>: cannot open shared object file: ..."; the name is the
// requested path when the library itself is missing and another library's name when a dependency is.
// A symbol that no loaded library defines is reported as "<name>: undefined symbol: <symbol>".
LoadFailure classify(const std::string& path, const std::string& detail) {
    static const std::string missingFile = ": cannot open shared object file";
    static const std::string missingSymbol = ": undefined symbol: ";
    const std::size_t at = detail.find(missingFile);
    if (at == std::string::npos) {
        return detail.find(missingSymbol) == std::string::npos ? LoadFailure::other
                                                               : LoadFailure::symbolNotFound;
    }
    return detail.compare(0, at, path) == 0 ? LoadFailure::libraryNotFound : LoadFailure::dependencyNotFound;
}

}  // namespace

LoadResult openLibrary(const std::string& path) {
    LoadResult result;
    result.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (result.library == nullptr) {
        const char* error = dlerror();
        result.detail = error != nullptr ? error : "unknown loader error";
        result.failure = classify(path, result.detail);
    }
    return result;
}

void closeLibrary(NativeLibrary library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

void* findSymbol(NativeLibrary library, const char* name) {
    return dlsym(library, name);
}

NativeLibrary loadedProgram() {
    return RTLD_DEFAULT;
}

}  // namespace Qelt::Utils::Platform
