#pragma once

#include <string>

namespace Qelt::Senvara::Standin {

// One event line on standard output, flushed at once so that a test reading the output sees it.
void printEvent(const std::string& line);

// A text in double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text);

}  // namespace Qelt::Senvara::Standin
