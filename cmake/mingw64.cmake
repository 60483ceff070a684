# Cross-builds the client for 64-bit Windows with Debian's MinGW-w64 (posix threads) against the
# Windows kit unpacked at VANDREL_WINDOWS_PREFIX (the folder holding qt6/ and deps/). The host's
# Qt of the same version provides moc, rcc and uic. scripts/windows configures with it:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake \
#         -DVANDREL_WINDOWS_PREFIX=$PWD/build-windows/kit/prefix
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR /usr/bin/${mingw_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${mingw_triplet}-ranlib CACHE FILEPATH "")

# The compiler checks configure projects of their own, which see only these variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANDREL_WINDOWS_PREFIX)
if(NOT VANDREL_WINDOWS_PREFIX OR NOT EXISTS "${VANDREL_WINDOWS_PREFIX}/qt6/lib/cmake/Qt6")
  message(FATAL_ERROR "VANDREL_WINDOWS_PREFIX must name the unpacked Windows kit (its qt6/ and deps/): "
                      "\"${VANDREL_WINDOWS_PREFIX}\" does not")
endif()

# Headers, libraries and packages come from the MinGW sysroot and the kit only, programs from the
# host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${VANDREL_WINDOWS_PREFIX}/qt6 ${VANDREL_WINDOWS_PREFIX}/deps)
set(CMAKE_PREFIX_PATH ${VANDREL_WINDOWS_PREFIX}/qt6 ${VANDREL_WINDOWS_PREFIX}/deps)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
# The kit's OpenSSL is static; its QtCore has no zstd, which the host's rcc compresses with.
set(OPENSSL_ROOT_DIR ${VANDREL_WINDOWS_PREFIX}/deps CACHE PATH "")
set(OPENSSL_USE_STATIC_LIBS ON CACHE BOOL "")
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

# The runtime the programs load besides the kit's own DLLs; tests run through Wine.
set(VANDREL_MINGW_RUNTIME_DIRS /usr/lib/gcc/${mingw_triplet}/12-posix /usr/${mingw_triplet}/lib)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine)
