# vaxo_runtime_library(<target> [DIRECTORY <dir>]): places a shared library of the runtime where the
# loader looks for it: <runtime>/bin by default. A Windows DLL is a runtime artifact and carries
# no "lib" prefix (rvlib5.dll); on Linux the library keeps it (librvlib5.so).
function(vaxo_runtime_library target)
    cmake_parse_arguments(R "" "DIRECTORY" "" ${ARGN})
    if(NOT R_DIRECTORY)
        set(R_DIRECTORY ${VAXO_RUNTIME_BIN})
    endif()
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${R_DIRECTORY}
        RUNTIME_OUTPUT_DIRECTORY ${R_DIRECTORY})
    if(WIN32)
        set_target_properties(${target} PROPERTIES PREFIX "")
    endif()
endfunction()

# vaxo_export_table(<target> <base>): the library's export table: <base>.map (a linker version
# script) on Linux, <base>.def (a module-definition file, with ordinals) on Windows.
function(vaxo_export_table target base)
    if(WIN32)
        target_sources(${target} PRIVATE ${base}.def)
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${base}.def)
    else()
        target_link_options(${target} PRIVATE -Wl,--version-script=${base}.map)
        set_target_properties(${target} PROPERTIES LINK_DEPENDS ${base}.map)
    endif()
endfunction()

# vaxo_link_map(<target>): on Windows the linker writes <build>/link-maps/<target>.map, naming
# every archive member and start-up object it took (the C and C++ runtimes, winpthreads, ...).
# scripts/package-windows.sh reads it to ship the licences of what went into each binary.
function(vaxo_link_map target)
    if(WIN32)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link-maps)
        target_link_options(${target} PRIVATE
            -Wl,-Map=${CMAKE_BINARY_DIR}/link-maps/${target}.map)
    endif()
endfunction()
