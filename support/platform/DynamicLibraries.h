#pragma once

#include <string>

// Loading shared libraries at run time and finding their symbols.
namespace Qelt::Utils::Platform {

using NativeLibrary = void*;

enum class LoadFailure {
    none,
    libraryNotFound,     // the file itself is missing
    dependencyNotFound,  // the file is there, but a library it needs is not
    symbolNotFound,      // a function or object it needs is in none of the loaded libraries
    other,               // not a library, and the like
};

struct LoadResult {
    NativeLibrary library = nullptr;  // null on failure
    LoadFailure failure = LoadFailure::none;
    std::string detail;  // the loader's own description of a failure
};

// Loads the library at the path (a name without "/" is searched as the loader searches).
LoadResult openLibrary(const std::string& path);

// Releases one load; the library is unloaded with its last release.
void closeLibrary(NativeLibrary library);

// The address of a symbol of the library (or of a library it loaded); null when absent.
void* findSymbol(NativeLibrary library, const char* name);

// The program with the libraries it already has loaded, searched in load order. It is never unloaded,
// and needs no closeLibrary.
NativeLibrary loadedProgram();

}  // namespace Qelt::Utils::Platform
