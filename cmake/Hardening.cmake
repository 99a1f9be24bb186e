# The hardening a distribution gives its packages: fortified libc calls, the stack protector,
# position-independent executables and full RELRO (relocations read-only, bound at start).
# Flags a packager passes already (dpkg-buildflags, say) are left as given, never doubled or
# overridden. Included before any target is made.

option(TARNWICK_HARDENING
    "Fortify libc calls, protect the stack, link position-independent with full RELRO" ON)
if(NOT TARNWICK_HARDENING)
    return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# glibc fortifies only optimised code, and warns (an error with -Werror) where _FORTIFY_SOURCE
# meets -O0: only the configurations whose flags optimise get it.
function(tw_flags_optimise flags out)
    set(${out} OFF PARENT_SCOPE)
    if(flags MATCHES "_FORTIFY_SOURCE")
        return()
    endif()
    # The last -O given is the one that counts.
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${flags}")
    if(levels)
        list(POP_BACK levels level)
        string(STRIP "${level}" level)
        if(NOT level STREQUAL "-O0")
            set(${out} ON PARENT_SCOPE)
        endif()
    endif()
endfunction()
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(multi_config)
    set(fortified "")
    foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES)
        string(TOUPPER "${config}" upper)
        tw_flags_optimise("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}" optimised)
        if(optimised)
            list(APPEND fortified "${config}")
        endif()
    endforeach()
    if(fortified)
        string(REPLACE ";" "," fortified "${fortified}")
        add_compile_definitions("$<$<CONFIG:${fortified}>:_FORTIFY_SOURCE=2>")
    endif()
else()
    string(TOUPPER "${CMAKE_BUILD_TYPE}" upper)
    tw_flags_optimise("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}" optimised)
    if(optimised)
        add_compile_definitions(_FORTIFY_SOURCE=2)
    endif()
endif()

if(NOT CMAKE_CXX_FLAGS MATCHES "-f(no-)?stack-protector")
    check_cxx_compiler_flag(-fstack-protector-strong TARNWICK_HAS_STACK_PROTECTOR_STRONG)
    if(TARNWICK_HAS_STACK_PROTECTOR_STRONG)
        add_compile_options(-fstack-protector-strong)
    endif()
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" TARNWICK_HAS_FULL_RELRO)
if(TARNWICK_HAS_FULL_RELRO)
    add_link_options("LINKER:-z,relro,-z,now")
endif()
