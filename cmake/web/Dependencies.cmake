# The web build's dependencies (emscripten): SDL2, Bullet, ImGui and stb built by scripts/web
# from Debian's source packages into QL_WEB_DEPS, and Debian's header-only libraries (linked
# there one folder each) under the target names the desktop build finds.
if(NOT QL_WEB_DEPS OR NOT EXISTS "${QL_WEB_DEPS}/ready")
  message(FATAL_ERROR "The web build needs its dependencies: build it with scripts/web "
                      "(QL_WEB_DEPS='${QL_WEB_DEPS}' holds none)")
endif()
set(QL_WEB_HOST_INCLUDE "${QL_WEB_DEPS}/include/host")

# Found by pkg-config and find_package below the dependencies' folder, as on the desktop.
list(APPEND CMAKE_FIND_ROOT_PATH "${QL_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${QL_WEB_DEPS}")
set(ENV{PKG_CONFIG_PATH} "${QL_WEB_DEPS}/lib/pkgconfig")

function(ql_web_header_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # As system headers: GLM's volatile use warns under -Werror with this compiler.
  set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${QL_WEB_HOST_INCLUDE}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${QL_WEB_HOST_INCLUDE}")
  if(ARGN)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
  endif()
endfunction()
ql_web_header_library(nlohmann_json::nlohmann_json)
ql_web_header_library(glm::glm)
ql_web_header_library(CLI11::CLI11)
# Debian's spdlog is a compiled library over a compiled fmt; here both are header-only.
ql_web_header_library(spdlog::spdlog SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

set(SDL2_DIR "${QL_WEB_DEPS}/lib/cmake/SDL2")
find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# The game catches exceptions (damaged data, bad options): the browser's default build
# would abort on the first throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Routines hand over to each other by symmetric transfer (an await_suspend that returns the
# next coroutine), which needs tail calls on WebAssembly; current browsers have them.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
