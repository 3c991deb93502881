# Third-party dependencies, found in one place. On Linux they come from Debian's packages through
# their CMake configurations. The Windows cross-build has no Windows builds of them, so it uses
# the header-only ones from the same packages (seen through a folder that shows only them, never
# the Linux system headers), GoogleTest built from Debian's sources, zlib from mingw-w64, and the
# C++ standard library in place of Boost.
#
# stb (Debian's libstb-dev) is used in its header-only form on both systems: the simulated
# frame-grabber library decodes the images it plays with <stb/stb_image.h>.

find_package(Threads REQUIRED)

if(NOT EXISTS /usr/include/stb/stb_image.h)
    message(FATAL_ERROR "/usr/include/stb/stb_image.h is missing: install libstb-dev")
endif()

if(NOT WIN32)
    find_package(Boost 1.74 REQUIRED COMPONENTS thread filesystem system chrono)
    find_package(nlohmann_json 3 REQUIRED)
    find_package(spdlog REQUIRED)
    find_package(CLI11 REQUIRED)
    find_package(PNG REQUIRED)
    # In the system's include folder already.
    add_library(stb::image INTERFACE IMPORTED GLOBAL)
    if(VAXO_BUILD_TESTS)
        find_package(GTest REQUIRED)
    endif()
    return()
endif()

set(VAXO_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only/include)
file(MAKE_DIRECTORY ${VAXO_HEADER_ONLY_DIR})
foreach(folder nlohmann CLI spdlog fmt stb)
    if(NOT EXISTS /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} is missing: install the Debian package that "
                            "holds it (nlohmann-json3-dev, libcli11-dev, libspdlog-dev, libfmt-dev, libstb-dev)")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${VAXO_HEADER_ONLY_DIR}/${folder} SYMBOLIC)
endforeach()

function(vaxo_header_only_target name)
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VAXO_HEADER_ONLY_DIR})
endfunction()
vaxo_header_only_target(nlohmann_json::nlohmann_json)
vaxo_header_only_target(CLI11::CLI11)
vaxo_header_only_target(spdlog::spdlog)
vaxo_header_only_target(stb::image)
# Debian's spdlog is configured for an external fmt; both are used in their header-only form.
set_target_properties(spdlog::spdlog PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS "FMT_HEADER_ONLY;SPDLOG_FMT_EXTERNAL")

# The static zlib, so that the host tool, like every module here, needs only the system's DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

if(VAXO_BUILD_TESTS)
    set(VAXO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
    if(NOT EXISTS ${VAXO_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found at ${VAXO_GOOGLETEST_SOURCE}: "
                            "install Debian's googletest package")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VAXO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
