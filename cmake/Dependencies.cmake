# Every dependency is a Debian package installed by scripts/setup.sh.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread system filesystem regex date_time chrono program_options)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
find_package(fmt REQUIRED)
find_library(MONGOCLIENT_LIBRARY NAMES mongoclient REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)

# The LZMA SDK ships as sources; they are compiled into the library.
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "LZMA SDK sources (Debian lzma-dev)")
add_library(kv_lzma STATIC ${LZMA_SDK_DIR}/LzFind.c ${LZMA_SDK_DIR}/LzmaDec.c ${LZMA_SDK_DIR}/LzmaEnc.c)
target_include_directories(kv_lzma SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_definitions(kv_lzma PUBLIC _7ZIP_ST)
target_compile_options(kv_lzma PRIVATE -w)

add_library(kv_deps INTERFACE)
target_include_directories(kv_deps SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
target_link_libraries(kv_deps INTERFACE
  ${MONGOCLIENT_LIBRARY}
  Boost::thread Boost::system Boost::filesystem Boost::regex Boost::date_time Boost::chrono
  Boost::program_options
  PkgConfig::LOG4CXX PkgConfig::ZSTD PkgConfig::BROTLI
  fmt::fmt OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB Threads::Threads)
# The BSON headers predate C++17 and warn about it; they are not ours to fix.
target_compile_options(kv_deps INTERFACE -Wno-deprecated-declarations)
