# Debian's build flags, as dpkg-buildflags gives them with every hardening feature on:
# fortified libc calls, stack protector, full RELRO with immediate binding, and PIE, plus the
# -g that the separate debugging-symbols package is made from. Fortification needs an
# optimised build (it warns at -O0), so only the release preset turns this on; the flags come
# after the build type's own, so Debian's -O2 is the one that counts.
# A packager elsewhere passes the distribution's flags in CFLAGS, CXXFLAGS and LDFLAGS instead.
option(HANGUL_DRILL_DEBIAN_FLAGS "Build with Debian's build and hardening flags (dpkg-buildflags)" OFF)
if(NOT HANGUL_DRILL_DEBIAN_FLAGS)
    return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found (Debian package dpkg-dev): "
                   "the build has the compiler's default hardening only")
    return()
endif()

# Later options win, so a caller's own DEB_BUILD_MAINT_OPTIONS still has the last word.
set(_maint_options "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}")
foreach(_name CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    # From the source folder, so that -ffile-prefix-map makes the recorded paths relative.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${_maint_options}"
                ${DPKG_BUILDFLAGS} --get ${_name}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE _flags
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(_debian_${_name} UNIX_COMMAND "${_flags}")
endforeach()
list(JOIN _debian_CPPFLAGS " " _shown_compile)
list(JOIN _debian_CXXFLAGS " " _shown_cxx)
list(JOIN _debian_LDFLAGS " " _shown_link)
message(STATUS "Debian build flags: ${_shown_compile} ${_shown_cxx}; linking: ${_shown_link}")

add_compile_options("$<$<COMPILE_LANGUAGE:C>:${_debian_CPPFLAGS};${_debian_CFLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${_debian_CPPFLAGS};${_debian_CXXFLAGS}>")
add_link_options(${_debian_LDFLAGS})

# Debian's compilers make position-independent executables by default; asking for them here
# keeps the program a PIE whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
