# Sanitizer builds are test builds: -O1, the level the sanitizers are tuned for, with
# line tables only (reports keep file and line) compiles in about half the time of the
# build type's -O2 -g. -DKV_SANITIZE_COMPILE_OPTIONS=... replaces this.
if(NOT KV_SANITIZE STREQUAL "" AND NOT DEFINED KV_SANITIZE_COMPILE_OPTIONS)
  set(KV_SANITIZE_COMPILE_OPTIONS -O1 -g1)
endif()

if(KV_SANITIZE STREQUAL "address")
  # GCC 12 reports false maybe-uninitialized warnings inside <functional> under ASan.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -Wno-maybe-uninitialized ${KV_SANITIZE_COMPILE_OPTIONS})
  add_link_options(-fsanitize=address,undefined)
elseif(KV_SANITIZE STREQUAL "thread")
  # asio's headers use fences that TSan cannot model; GCC warns about each one.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan ${KV_SANITIZE_COMPILE_OPTIONS})
  add_link_options(-fsanitize=thread)
elseif(NOT KV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KV_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Fuzz builds instrument the whole library for coverage; the fuzz targets add the driver.
if(KV_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_BUILD_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
