# Start-up time. A short export is mostly process start, and most of that is the dynamic
# loader: every shared library costs a lookup and relocations. Libraries Debian also ships as
# static archives are linked from those (their own needs follow them), libraries the program
# does not use are not loaded at all, and the C++ runtime is linked in.
option(TABULEX_STATIC_ARCHIVES "Link libraries from static archives where they exist" ON)

# An imported target, then (after NEEDS) what its archives need in turn.
function(tabulex_prefer_static_archives target)
    if(NOT TABULEX_STATIC_ARCHIVES OR TABULEX_SANITIZE OR TABULEX_FUZZ)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "NEEDS")
    get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
    set(chosen)
    foreach(library ${libraries})
        string(REGEX REPLACE "\\.so$" ".a" archive "${library}")
        if(NOT archive STREQUAL library AND EXISTS "${archive}")
            list(APPEND chosen "${archive}")
        else()
            list(APPEND chosen "${library}")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES
        "${chosen};${ARG_NEEDS};Threads::Threads;m")
endfunction()

function(tabulex_fast_start executable)
    if(NOT TABULEX_STATIC_ARCHIVES OR TABULEX_SANITIZE OR TABULEX_FUZZ)
        return()
    endif()
    # A position-dependent executable needs no relative relocations at start.
    target_link_options(${executable} PRIVATE -no-pie
        -static-libstdc++ -static-libgcc LINKER:--as-needed LINKER:-O1 LINKER:--hash-style=gnu)
endfunction()

tabulex_prefer_static_archives(PkgConfig::PCRE2)
tabulex_prefer_static_archives(PkgConfig::EXPAT)
tabulex_prefer_static_archives(PkgConfig::SQLITE3 NEEDS ZLIB::ZLIB)
tabulex_prefer_static_archives(PkgConfig::MDB NEEDS PkgConfig::PCRE2)
# libcrypto is large: looking its symbols up cost more at start than all else the loader did.
tabulex_prefer_static_archives(PkgConfig::CRYPTO NEEDS ${CMAKE_DL_LIBS})
# So is ICU, which only the text order uses; its static data is paged in when first read.
tabulex_prefer_static_archives(PkgConfig::ICU NEEDS ${CMAKE_DL_LIBS})

# libzip exists only as a shared library here, and it needs the shared libcrypto, whose
# relocations cost more at start than all else: it is loaded at a workbook's first use instead
# (src/workbook/xlsx/ZipLibrary.cpp), so a run without workbooks never loads either.
function(tabulex_load_libzip_late)
    if(NOT TABULEX_STATIC_ARCHIVES OR TABULEX_SANITIZE OR TABULEX_FUZZ)
        return()
    endif()
    find_library(LIBZIP_SHARED NAMES zip HINTS ${LIBZIP_LIBRARY_DIRS} NO_CACHE)
    get_filename_component(real "${LIBZIP_SHARED}" REALPATH)
    get_filename_component(real_name "${real}" NAME)
    if(NOT real_name MATCHES "^(libzip\\.so\\.[0-9]+)")
        return()
    endif()
    set_target_properties(PkgConfig::LIBZIP PROPERTIES INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")
    set(TABULEX_LIBZIP_SONAME "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
tabulex_load_libzip_late()
