# What the Windows build (MinGW-w64, cross-compiled) needs beyond the Linux one, in one place.
# Included by the top-level CMakeLists.txt once pyxo_juce_settings exists.
if(NOT WIN32)
    return()
endif()

# Steinberg's SDK, built for its validator, includes this file right after its project() call
# (CMAKE_PROJECT_vstsdk_INCLUDE): it detects the platform before the toolchain file has been read.
if(PROJECT_NAME STREQUAL "vstsdk")
    set(SMTG_LINUX FALSE CACHE INTERNAL "")
    set(SMTG_WIN TRUE CACHE INTERNAL "")
    # The validator's entry point is wmain; a plain Windows machine has no MinGW runtime DLLs.
    add_link_options(-municode -static)
    return()
endif()

if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is set up for MinGW-w64 (cmake/mingw-w64-x86_64.cmake)")
endif()

# JUCE links no image libraries on Windows, but Debian's JUCE has its bundled libjpeg and libpng code
# removed: link the MinGW builds of them (scripts/build-windows.sh puts them into CMAKE_PREFIX_PATH).
find_path(PYXO_JPEG_INCLUDE_DIR jpeglib.h REQUIRED)
find_path(PYXO_PNG_INCLUDE_DIR png.h REQUIRED)
find_library(PYXO_JPEG_LIBRARY NAMES libjpeg.a jpeg REQUIRED)
find_library(PYXO_PNG_LIBRARY NAMES libpng16.a png16 REQUIRED)
find_library(PYXO_ZLIB_LIBRARY NAMES libz.a z REQUIRED)
target_include_directories(pyxo_juce_settings INTERFACE "${PYXO_JPEG_INCLUDE_DIR}" "${PYXO_PNG_INCLUDE_DIR}")
target_link_libraries(pyxo_juce_settings INTERFACE "${PYXO_PNG_LIBRARY}" "${PYXO_JPEG_LIBRARY}" "${PYXO_ZLIB_LIBRARY}")

# A Windows host has no MinGW runtime DLLs: the plug-in and the test programs carry theirs.
target_link_options(pyxo_juce_settings INTERFACE -static)

# CTest runs the cross-built test programs under Wine.
if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh")
endif()
