#pragma once

#include <string>

namespace Qelt::Utils::Platform {

// Replaces the file called name inside an open directory with content. The content goes in full to a
// new temporary file beside it ("." + name + "." + a unique suffix, created exclusively), is flushed to
// disk and then renamed over the old file, so that readers see the old or the new file, never a part.
// An existing file's permissions are kept. Returns 0, or the errno of the step that failed; the
// temporary file is then removed.
int replaceFileIn(int directoryDescriptor, const std::string& name, const std::string& content);

// The same for a path (UTF-8).
int replaceFile(const std::string& path, const std::string& content);

}  // namespace Qelt::Utils::Platform
