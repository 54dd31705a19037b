// Whether this build runs under AddressSanitizer: memory that the program manages itself is kept
// out of the sanitizer's way, and checks of limits the sanitizer changes are skipped.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

namespace relalg {}  // namespace relalg
