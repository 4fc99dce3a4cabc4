# Every third-party library comes from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)                    # SQLite::SQLite3
find_package(LibXml2 REQUIRED)                    # LibXml2::LibXml2
find_package(CURL REQUIRED)                       # CURL::libcurl
find_package(Boost 1.74 REQUIRED)                 # Boost::headers (graph algorithms are header-only)
find_package(muparser CONFIG REQUIRED)            # muparser::muparser
find_package(nlohmann_json 3.11 CONFIG REQUIRED)  # nlohmann_json::nlohmann_json
find_package(fmt CONFIG REQUIRED)                 # fmt::fmt
find_package(GTest CONFIG REQUIRED)               # GTest::gtest, GTest::gtest_main
find_package(benchmark CONFIG QUIET)              # benchmark::benchmark
find_package(PNG REQUIRED)                        # PNG::PNG
find_package(JPEG REQUIRED)                       # JPEG::JPEG
pkg_check_modules(CAIRO    REQUIRED IMPORTED_TARGET cairo)            # PkgConfig::CAIRO
pkg_check_modules(DXFLIB   REQUIRED IMPORTED_TARGET dxflib)           # PkgConfig::DXFLIB
pkg_check_modules(CMINPACK REQUIRED IMPORTED_TARGET cminpack)         # PkgConfig::CMINPACK
pkg_check_modules(COLLADA  REQUIRED IMPORTED_TARGET collada-dom-141)  # PkgConfig::COLLADA
pkg_check_modules(COLLADA150 REQUIRED IMPORTED_TARGET collada-dom-150) # PkgConfig::COLLADA150 (the model files)
pkg_check_modules(BULLETPC REQUIRED IMPORTED_TARGET bullet)           # PkgConfig::BULLETPC (single precision)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)     # PkgConfig::XLSXWRITER (the quote's sheets)

# libEMF ships neither a .pc file nor a CMake config.
find_library(EMF_LIBRARY NAMES EMF REQUIRED)
find_path(EMF_INCLUDE_DIR NAMES libEMF/emf.h REQUIRED)
add_library(EMF::EMF UNKNOWN IMPORTED)
set_target_properties(EMF::EMF PROPERTIES IMPORTED_LOCATION "${EMF_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${EMF_INCLUDE_DIR}")

find_program(QHULL_EXECUTABLE qhull REQUIRED)     # qhull-bin

if(TOVRA_BUILD_GUI)
  find_package(OpenGL REQUIRED)
  find_package(GLUT REQUIRED)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl aui html propgrid adv xml core base)
  add_library(wx_gui INTERFACE)
  target_include_directories(wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(wx_gui INTERFACE ${wxWidgets_DEFINITIONS})
  separate_arguments(_wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(wx_gui INTERFACE ${_wx_cxx_flags})
  # wx-config --libs gl does not add -lGL/-lGLU
  target_link_libraries(wx_gui INTERFACE ${wxWidgets_LIBRARIES} OpenGL::GL OpenGL::GLU)
endif()
