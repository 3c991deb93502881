# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix-thread variant, so that std::thread,
# std::mutex and std::condition_variable exist). Tests run under Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VAXO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VAXO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VAXO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VAXO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VAXO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every module carries its own C and C++ runtime and winpthread: nothing beyond the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

find_program(VAXO_WINE NAMES wine wine64)
if(VAXO_WINE)
    # Through a wrapper that starts a program again when Wine itself failed to start it.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${VAXO_WINE})
endif()
