# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads variant, which has
# std::thread). Used for the plug-in, its MinGW dependencies and Steinberg's validator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PYXO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PYXO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PYXO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PYXO_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot and from the folders named in CMAKE_PREFIX_PATH
# (the locally built libjpeg and libpng); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PYXO_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
