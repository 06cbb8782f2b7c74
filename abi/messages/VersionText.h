#pragma once

#include <string_view>

// The grammar checks of version texts, read on every received frame: hand-written scanners in one pass,
// no allocation. They accept exactly the texts of the system's version patterns (see the .cpp file); the
// length limit and the empty text are the callers' concern.
namespace Qelt::Senvara::Abi {

// Semantic Versioning 2.0.0: X.Y.Z without leading zeros, an optional pre-release of dot-separated
// identifiers after "-" and optional build metadata after "+".
bool isSemanticVersionText(std::string_view text);

// The message-version pattern: X.Y.Z and at most one suffix of the forms the pattern admits.
bool isMessageVersionText(std::string_view text);

}  // namespace Qelt::Senvara::Abi
