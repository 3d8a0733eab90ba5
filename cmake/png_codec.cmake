# glintra_png: PNG files in and out, for the viewer and glintra-render. PNG
# files are read with libspng (over zlib) and libdeflate, made and fuzzed for
# untrusted files, and written with zlib or libdeflate:
#  - natively, Debian's libspng-dev and zlib1g-dev;
#  - for Windows, libspng's own source (spng.c, fetched from Debian's source
#    package by scripts/fetch-spng-source.sh, or any libspng 0.7 source tree
#    named by GLINTRA_SPNG_SOURCE_DIR) built with the program, over zlib
#    (Debian's libz-mingw-w64-dev, or find_package(ZLIB) with MSVC), linked
#    statically: Windows ships no zlib1.dll, so the exe must not import one.
set(GLINTRA_SPNG_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/deps/libspng"
    CACHE PATH "libspng source tree (holds spng/spng.c) for builds without a system libspng")

# Windows has no zlib1.dll: the exe takes zlib's static library, so that it
# imports only the system's own DLLs. Natively the static libraries of zlib
# and libdeflate (in Debian's zlib1g-dev and libdeflate-dev) are linked in as
# well: every shared library a run loads adds to the start of each process,
# and a batch of single runs is mostly starts.
set(ZLIB_USE_STATIC_LIBS ON)
# A cache written before static linking was asked for may still name the
# shared or import library; look again.
if(ZLIB_LIBRARY_RELEASE MATCHES "\.dll\.a$|zlib1\.lib$|zdll\.lib$|\.so$")
  unset(ZLIB_LIBRARY_RELEASE CACHE)
  unset(ZLIB_LIBRARY CACHE)
endif()
# The viewer saves its pictures with the PNG codec below, so a missing
# libspng, libdeflate or zlib stops the configuration with the command that
# mends it, rather than a link error later.
function(glintra_png_missing what fix)
  # A text that starts with a space is not wrapped: the reason and the fix stay on one line.
  message(FATAL_ERROR " ${what}: ${fix}")
endfunction()

# A library the Windows build compiles from source and a native build finds
# installed: the message names what to fetch or install.
function(glintra_source_library_missing name source_variable fetch_script version dev_package)
  if(WIN32)
    glintra_png_missing("${name}'s source is not in ${${source_variable}}"
                        "run ${fetch_script}, or set ${source_variable} to a ${name} ${version} source tree")
  else()
    glintra_png_missing("${name} not found"
                        "install ${dev_package}, or run ${fetch_script} for a build from source")
  endif()
endfunction()

find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND AND NOT WIN32)
  # A system without zlib's static library still builds, with the shared one.
  set(ZLIB_USE_STATIC_LIBS OFF)
  find_package(ZLIB QUIET)
endif()
if(NOT ZLIB_FOUND)
  if(MINGW)
    glintra_png_missing("zlib for MinGW-w64 not found" "run scripts/install-deps.sh windows")
  else()
    glintra_png_missing("zlib not found" "install zlib1g-dev, or set ZLIB_ROOT")
  endif()
endif()

if(EXISTS "${GLINTRA_SPNG_SOURCE_DIR}/spng/spng.c" AND (WIN32 OR GLINTRA_SPNG_FROM_SOURCE))
  enable_language(C)
  add_library(glintra_spng STATIC "${GLINTRA_SPNG_SOURCE_DIR}/spng/spng.c")
  target_include_directories(glintra_spng SYSTEM PUBLIC "${GLINTRA_SPNG_SOURCE_DIR}/spng")
  target_compile_definitions(glintra_spng PUBLIC SPNG_STATIC)
  target_link_libraries(glintra_spng PUBLIC ZLIB::ZLIB)
  # The library's own warnings are not this project's.
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(glintra_spng PRIVATE -w -O2)
  endif()
  set(GLINTRA_SPNG glintra_spng)
else()
  find_path(GLINTRA_SPNG_INCLUDE spng.h)
  find_library(GLINTRA_SPNG_LIBRARY spng)
  if(NOT GLINTRA_SPNG_INCLUDE OR NOT GLINTRA_SPNG_LIBRARY)
    glintra_source_library_missing(libspng GLINTRA_SPNG_SOURCE_DIR scripts/fetch-spng-source.sh 0.7 libspng-dev)
  endif()
  add_library(glintra_spng INTERFACE)
  target_include_directories(glintra_spng SYSTEM INTERFACE ${GLINTRA_SPNG_INCLUDE})
  target_link_libraries(glintra_spng INTERFACE ${GLINTRA_SPNG_LIBRARY} ZLIB::ZLIB)
  set(GLINTRA_SPNG glintra_spng)
endif()

# The image data of PNG files is inflated and deflated with libdeflate, a
# whole-buffer codec made and fuzzed for untrusted input:
#  - natively, Debian's libdeflate-dev;
#  - for Windows, libdeflate's own source (fetched from Debian's source
#    package by scripts/fetch-deflate-source.sh, or any libdeflate 1.x source
#    tree named by GLINTRA_DEFLATE_SOURCE_DIR) built with the program.
set(GLINTRA_DEFLATE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/deps/libdeflate"
    CACHE PATH "libdeflate source tree (holds libdeflate.h and lib/) for builds without a system libdeflate")
if(EXISTS "${GLINTRA_DEFLATE_SOURCE_DIR}/libdeflate.h" AND (WIN32 OR GLINTRA_DEFLATE_FROM_SOURCE))
  enable_language(C)
  file(GLOB GLINTRA_DEFLATE_SOURCES "${GLINTRA_DEFLATE_SOURCE_DIR}/lib/*.c"
       "${GLINTRA_DEFLATE_SOURCE_DIR}/lib/x86/*.c")
  add_library(glintra_deflate STATIC ${GLINTRA_DEFLATE_SOURCES})
  target_include_directories(glintra_deflate SYSTEM PUBLIC "${GLINTRA_DEFLATE_SOURCE_DIR}")
  # The library's own warnings are not this project's.
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(glintra_deflate PRIVATE -w -O2)
  endif()
  set(GLINTRA_DEFLATE glintra_deflate)
else()
  find_path(GLINTRA_DEFLATE_INCLUDE libdeflate.h)
  if(GLINTRA_DEFLATE_LIBRARY MATCHES "\.so$")
    unset(GLINTRA_DEFLATE_LIBRARY CACHE)
  endif()
  find_library(GLINTRA_DEFLATE_LIBRARY NAMES libdeflate.a deflate)
  if(NOT GLINTRA_DEFLATE_INCLUDE OR NOT GLINTRA_DEFLATE_LIBRARY)
    glintra_source_library_missing(libdeflate GLINTRA_DEFLATE_SOURCE_DIR scripts/fetch-deflate-source.sh 1.x libdeflate-dev)
  endif()
  add_library(glintra_deflate INTERFACE)
  target_include_directories(glintra_deflate SYSTEM INTERFACE ${GLINTRA_DEFLATE_INCLUDE})
  target_link_libraries(glintra_deflate INTERFACE ${GLINTRA_DEFLATE_LIBRARY})
  set(GLINTRA_DEFLATE glintra_deflate)
endif()

# The PNG codec (display/png_*.cpp), for the viewer's saved pictures and
# every program that reads or writes PNG files.
add_library(glintra_png STATIC ${PROJECT_SOURCE_DIR}/display/png_decode.cpp
  ${PROJECT_SOURCE_DIR}/display/png_encode.cpp)
target_link_libraries(glintra_png PUBLIC glintra_display PRIVATE ${GLINTRA_SPNG} ${GLINTRA_DEFLATE})
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(glintra_png PRIVATE -O2)
endif()
