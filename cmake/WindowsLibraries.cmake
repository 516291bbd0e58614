# The whole program for Windows: Qt 6, MariaDB Connector/C and SQLite as scripts/windows cross-builds
# them, one install prefix each, named by ORVANE_WINDOWS_LIBRARIES (a list). The digest uses the
# system's CNG instead of OpenSSL. Used with cmake/mingw-w64-x86_64.cmake.

# The prefixes are target trees: searched like the MinGW tree, never the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH ${ORVANE_WINDOWS_LIBRARIES})

# Qt's build tools (moc, rcc, uic) run here: they come from the build machine's Qt of the same version.
set(QT_HOST_PATH /usr)
find_file(orvane_host_qt6_config Qt6Config.cmake PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/Qt6
          /usr/lib/x86_64-linux-gnu/cmake/Qt6 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(QT_HOST_PATH_CMAKE_DIR "${orvane_host_qt6_config}" DIRECTORY)
get_filename_component(QT_HOST_PATH_CMAKE_DIR "${QT_HOST_PATH_CMAKE_DIR}" DIRECTORY)

# The same target names the Linux build takes from pkg-config.
find_path(orvane_mariadb_include mysql.h PATH_SUFFIXES mariadb REQUIRED)
find_library(orvane_mariadb_library NAMES libmariadb.dll.a liblibmariadb.dll.a PATH_SUFFIXES mariadb
             REQUIRED)
add_library(PkgConfig::MARIADB UNKNOWN IMPORTED)
set_target_properties(PkgConfig::MARIADB PROPERTIES IMPORTED_LOCATION "${orvane_mariadb_library}"
                                                    INTERFACE_INCLUDE_DIRECTORIES "${orvane_mariadb_include}")

find_path(orvane_sqlite_include sqlite3.h REQUIRED)
find_library(orvane_sqlite_library NAMES libsqlite3.a REQUIRED)
add_library(PkgConfig::SQLITE3 STATIC IMPORTED)
set_target_properties(PkgConfig::SQLITE3 PROPERTIES IMPORTED_LOCATION "${orvane_sqlite_library}"
                                                    INTERFACE_INCLUDE_DIRECTORIES "${orvane_sqlite_include}")

# Where the DLLs of those libraries and of the compiler's runtime are: the tests run under Wine
# with these folders on their PATH (see scripts/windows for the zip).
set(orvane_windows_dll_dirs)
foreach(prefix ${ORVANE_WINDOWS_LIBRARIES})
  foreach(sub bin lib/mariadb plugins/platforms)
    if(IS_DIRECTORY "${prefix}/${sub}")
      list(APPEND orvane_windows_dll_dirs "${prefix}/${sub}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE orvane_libstdcxx_dll
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(orvane_runtime_dir "${orvane_libstdcxx_dll}" DIRECTORY)
list(APPEND orvane_windows_dll_dirs "${orvane_runtime_dir}" /usr/${ORVANE_MINGW_TRIPLE}/lib)
set(ORVANE_WINDOWS_DLL_DIRS ${orvane_windows_dll_dirs} CACHE INTERNAL "Folders of the DLLs the program needs")

# Wine finds those DLLs through WINEPATH, whose separator is the semicolon that CMake lists use: a
# small launcher sets it, and the tests run through it.
if(ORVANE_WINE)
  list(TRANSFORM orvane_windows_dll_dirs PREPEND "Z:" OUTPUT_VARIABLE orvane_winepath)
  set(orvane_wine_launcher "${CMAKE_BINARY_DIR}/wine-run")
  file(
    WRITE "${orvane_wine_launcher}"
    "#!/bin/sh\n"
    "# Runs a Windows program of this build under Wine, with the libraries' DLLs on its PATH.\n"
    "export WINEPATH=\"${orvane_winepath}\" WINEDEBUG=-all WINEPREFIX=\"${CMAKE_BINARY_DIR}/wineprefix\"\n"
    "export WINEDLLOVERRIDES=\"mscoree,mshtml=\"\n"
    "unset DISPLAY WAYLAND_DISPLAY\n"
    "exec \"${ORVANE_WINE}\" \"$@\"\n")
  file(CHMOD "${orvane_wine_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${orvane_wine_launcher}")
endif()
