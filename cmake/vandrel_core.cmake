# The settings compiled into the client and its core library (models, utils, platform, services,
# state: no widgets), shared by the client's build and the fuzz targets' own.
get_filename_component(VANDREL_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# Addresses compiled into the client. Override them when configuring a real build.
set(VANDREL_BASE_URL "https://api.vandrel.example" CACHE STRING "Backend HTTPS API base address")
set(VANDREL_STORAGE_GATEWAY_URL "https://gateway.vandrel.example" CACHE STRING "Storage gateway base address")
set(VANDREL_TERMS_URL "https://vandrel.example/terms" CACHE STRING "Terms of service page")
set(VANDREL_PRIVACY_URL "https://vandrel.example/privacy" CACHE STRING "Privacy policy page")
set(VANDREL_FAQ_URL "https://vandrel.example/faq" CACHE STRING "FAQ page")
set(VANDREL_HOME_PAGE_URL "https://vandrel.example" CACHE STRING "Product home page")
set(VANDREL_IPFS_INTRO_URL "https://docs.ipfs.tech/concepts/what-is-ipfs" CACHE STRING "Introduction to IPFS")
set(VANDREL_SUPPORT_MAIL_ADDRESS "support@vandrel.example" CACHE STRING "Support mail address")
set(VANDREL_APP_STORE_LOOKUP_URL "https://apps.vandrel.example/lookup" CACHE STRING "App store version lookup address (with its /lookup path)")
set(VANDREL_BUNDLE_ID "com.vandrel.client" CACHE STRING "Bundle identifier looked up in the app store")
set(VANDREL_CACHED_MNEMONIC_LABEL "vaultkey" CACHE STRING "Eight-letter label of the cached phrase's legacy IV")
# The most the client reads of one answer, far above the largest real one; a longer answer is
# cut off while it arrives. The largest JSON answer is a shared vault's whole file list (some
# 600 bytes a file, 800 with the longest Windows paths: 60 to 80 MB for 100,000 files); its limit
# stays near that, since a list of empty maps takes some 20 times its length in memory parsed. The largest WebSocket message is
# one upload result (under 1 KB), the largest download a file of 100 MB plus the 64 bytes
# encryption adds.
set(VANDREL_MAX_JSON_ANSWER_BYTES 134217728 CACHE STRING "Longest JSON answer of the backend read, in bytes")
set(VANDREL_MAX_WEBSOCKET_MESSAGE_BYTES 1048576 CACHE STRING "Longest WebSocket message read, in bytes")
set(VANDREL_MAX_DOWNLOAD_BYTES 268435456 CACHE STRING "Longest file read from the storage gateway, in bytes")

# Rebuilds of the same sources (another work tree, a fresh clone in CI) come from the cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# The warnings of the project's own targets; they never reach a consumer's compile line.
# Controls take option structs filled by designated initializers; what a caller leaves out
# keeps its default, which GCC would otherwise warn about at every call.
set(VANDREL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(VANDREL_WERROR)
  list(APPEND VANDREL_WARNINGS -Werror)
endif()
function(vandrel_warnings target)
  target_compile_options(${target} PRIVATE ${VANDREL_WARNINGS})
endfunction()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network Concurrent WebSockets)
find_package(QCoro6 REQUIRED COMPONENTS Core Network WebSockets)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
qcoro_enable_coroutines()

configure_file(${VANDREL_ROOT}/src/build_config.h.in ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)

file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS
  ${VANDREL_ROOT}/src/constants.cpp ${VANDREL_ROOT}/src/models/*.cpp ${VANDREL_ROOT}/src/utils/*.cpp
  ${VANDREL_ROOT}/src/platform/*.cpp ${VANDREL_ROOT}/src/services/*.cpp ${VANDREL_ROOT}/src/state/*.cpp)
file(GLOB_RECURSE CORE_HEADERS CONFIGURE_DEPENDS
  ${VANDREL_ROOT}/src/constants.h ${VANDREL_ROOT}/src/models/*.h ${VANDREL_ROOT}/src/utils/*.h
  ${VANDREL_ROOT}/src/platform/*.h ${VANDREL_ROOT}/src/services/*.h ${VANDREL_ROOT}/src/state/*.h)
list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/platform/ui/")
list(FILTER CORE_HEADERS EXCLUDE REGEX "/src/platform/ui/")

add_library(vandrel_core STATIC ${CORE_SOURCES} ${CORE_HEADERS} ${VANDREL_ROOT}/assets/data/core.qrc)
target_include_directories(vandrel_core PUBLIC ${VANDREL_ROOT}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(vandrel_core PUBLIC
  Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent Qt6::WebSockets
  QCoro6::Core QCoro6::Network QCoro6::WebSockets
  OpenSSL::Crypto ZLIB::ZLIB nlohmann_json::nlohmann_json)
vandrel_warnings(vandrel_core)
if(VANDREL_DEV_OVERRIDES)
  target_compile_definitions(vandrel_core PUBLIC VANDREL_DEV_OVERRIDES=1)
endif()
