#pragma once

#include <cstddef>

// Randomness from the kernel.
namespace Qelt::Utils::Platform {

// Fills the buffer with cryptographically strong random bytes; false when the kernel gives none.
bool fillWithRandomBytes(void* buffer, std::size_t size);

}  // namespace Qelt::Utils::Platform
