# Fails when a file under src/, outside src/platform/, includes a header that is not one of the
# C++ standard library's: whatever the program needs from the system goes through the platform
# layer.
#   cmake -DSOURCE_DIR=<checkout> -P tests/system_headers.cmake
cmake_minimum_required(VERSION 3.20)
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(offenders "")
foreach(source ${sources})
  if(source MATCHES "/src/platform/")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
    if(NOT header IN_LIST standard_headers)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      list(APPEND offenders "${shown}: <${header}>")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " shown)
  message(FATAL_ERROR "system headers outside src/platform:\n  ${shown}")
endif()
message(STATUS "only standard C++ headers outside src/platform")
