# Every outside library comes from a Debian package (scripts/setup-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(RapidJSON CONFIG REQUIRED)
find_package(FlatBuffers CONFIG REQUIRED)
find_package(tinyobjloader CONFIG REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(PNGLIB REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
find_package(EXPAT REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(GTest REQUIRED)

# RapidJSON's package gives only variables; wrap it as a target.
if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RapidJSON_INCLUDE_DIRS}"
    INTERFACE_COMPILE_DEFINITIONS "RAPIDJSON_HAS_STDSTRING=1")
endif()
# RapidJSON's assertions guard against reading a value as the wrong type; they stay fatal in every
# build type (the library's default, assert(), vanishes with NDEBUG and leaves undefined
# behaviour). Every target that uses RapidJSON links this target and so gets the same definition.
set_property(TARGET RapidJSON::RapidJSON APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
  "-DRAPIDJSON_ASSERT(x)=(static_cast<bool>(x) ? static_cast<void>(0) : std::abort())")
