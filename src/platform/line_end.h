// Fast paths that depend on the system's C library or the processor, inline for the hottest
// loops: finding the line feed that ends a row or the last one of a stretch, and whether 16-byte
// SSE2 vectors may be used.
//
// RELALG_SSE2 is defined, and <emmintrin.h> included, when the processor has SSE2 and the build
// is not the portable one (which keeps to the plain loops every processor runs).
#pragma once

#include <cstddef>

#if defined(__SSE2__) && !defined(RELALG_PLATFORM_PORTABLE)
#include <emmintrin.h>
#define RELALG_SSE2 1
#endif

#if defined(RELALG_PLATFORM_LINUX)
#include <string.h>
#endif

namespace relalg::platform {

// The first '\n' at or after `text`; there must be one.
inline const char* findLineFeed(const char* text) noexcept {
#if defined(RELALG_PLATFORM_LINUX)
  return static_cast<const char*>(rawmemchr(text, '\n'));
#else
  while (*text != '\n') ++text;
  return text;
#endif
}

// The last '\n' in [begin, begin + size), or nullptr.
inline const char* findLastLineFeed(const char* begin, std::size_t size) noexcept {
#if defined(RELALG_PLATFORM_LINUX)
  return static_cast<const char*>(memrchr(begin, '\n', size));
#else
  for (const char* at = begin + size; at != begin;)
    if (*--at == '\n') return at;
  return nullptr;
#endif
}

}  // namespace relalg::platform
