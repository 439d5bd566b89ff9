# Settings of the WebAssembly build (emscripten; see the wasm preset).
#
# The build runs the work on one thread: no SharedArrayBuffer and no pthreads, so the pages
# need no cross-origin isolation. The core learns it through CORVANE_SINGLE_THREAD (see
# platform/Threads.h). Text conversion at the edges goes through JavaScript converters
# (platform/TextCodecWeb.cpp), and the core's fixed texts come as CP932 bytes made by the
# host's iconv while building (cmake/cp932_texts.py, platform/CMakeLists.txt).

# emscripten's optimizer scripts need node's acorn, which Debian installs under
# /usr/share/nodejs; a node from another source does not look there by itself.
if(EXISTS /usr/share/nodejs/acorn)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
    set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# The core reports failures by exception (files, arguments); emscripten turns catching off
# unless asked. WebAssembly's own exceptions (every current browser and node have them) cost
# nothing on a call that does not throw; emscripten's JavaScript ones send every call that may
# throw past a destructor through a JavaScript wrapper, one per generated map in the database
# build.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# 128-bit SIMD (every current browser and node have it): the map generator's row scans and
# fills, and what the compiler vectorises by itself.
add_compile_options(-msimd128)

set(CORVANE_SINGLE_THREAD ON)
