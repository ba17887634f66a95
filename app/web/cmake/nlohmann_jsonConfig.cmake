# nlohmann_json for the WebAssembly build. The library is header-only and comes
# from the host's Debian package, but the host's /usr/include must not reach the
# compiler (its libc headers would shadow emscripten's), so only the nlohmann
# folder is linked into a private include folder in the build tree
# (scripts/build-web links the other header-only packages there too).
set(_epoch_json_header "/usr/include/nlohmann/json.hpp")
if(NOT EXISTS "${_epoch_json_header}")
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "${_epoch_json_header} is missing: apt-get install nlohmann-json3-dev")
  return()
endif()
set(_epoch_json_include "${CMAKE_BINARY_DIR}/host-include")
if(NOT EXISTS "${_epoch_json_include}/nlohmann")
  file(MAKE_DIRECTORY "${_epoch_json_include}")
  file(CREATE_LINK "/usr/include/nlohmann" "${_epoch_json_include}/nlohmann" SYMBOLIC)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_epoch_json_include}")
endif()
set(nlohmann_json_FOUND TRUE)
