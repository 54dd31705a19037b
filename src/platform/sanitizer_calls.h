// AddressSanitizer's calls for memory the program manages itself: ASAN_POISON_MEMORY_REGION and
// ASAN_UNPOISON_MEMORY_REGION, which do nothing in a build without the sanitizer.
#pragma once

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(begin, size) ((void)(begin), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(begin, size) ((void)(begin), (void)(size))
#endif
