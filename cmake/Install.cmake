# `cmake --install <build> --prefix <prefix>` installs the program folder: the programs, the engine
# programs, libDravix.so, the model reader's module libTovraDae.so, the velocity-limit file, the equation templates, the solar templates, the
# start page and Data/ with the built catalogue and models, all in <prefix>/lib/tovra/, with links
# to the programs in <prefix>/bin. The installed folder is only read: whatever the program writes
# for a user goes to that user's folders (core/UserFolders.h), never into the installation, which
# INSTALLED.txt marks as such (core/RunFolder.h).
#
# Beside it, for the desktop: the menu entry (share/applications), the icons (share/icons/hicolor),
# the project file type (share/mime/packages), the software catalogue's description
# (share/metainfo) and the manual page Tovra3D(1) (share/man/man1).
#
# The programs and the library are installed stripped of their debugging symbols (a few MB instead
# of some hundred): -DTOVRA_INSTALL_STRIP=OFF keeps them.
set(TOVRA_INSTALL_DIR "lib/tovra" CACHE STRING "Program folder under the install prefix")
option(TOVRA_INSTALL_STRIP "Strip the installed programs and library of their debugging symbols" ON)
set(TOVRA_APP_ID "org.tovra.Tovra3D")

if(TOVRA_INSTALL_STRIP AND CMAKE_STRIP)
  # Read by the install rules of the programs below (as `cmake --install --strip` sets it).
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

set(_programs Tovra3D TovraEq TovraEng heliqor tovra-catalogue)
if(TARGET Tovra3DWindows)
  list(APPEND _programs Tovra3DWindows)
endif()
foreach(program ${_programs})
  if(TARGET ${program})
    # libDravix.so lies beside the programs that load it, in the build's program folder as in the
    # installed one: the same run path serves both, so the build's programs are linked with it and
    # nothing is rewritten at install (a run path padded for rewriting would hold an empty entry,
    # which the loader reads as the current folder). A program linked statically loads nothing.
    get_target_property(_link_options ${program} LINK_OPTIONS)
    if(NOT "-static" IN_LIST _link_options)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH TRUE)
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${TOVRA_INSTALL_DIR})
  endif()
endforeach()
install(TARGETS Dravix LIBRARY DESTINATION ${TOVRA_INSTALL_DIR})
# The model reader's COLLADA module, loaded from the program folder when a model file is first
# read through the library (document/model/ColladaReaderModule.h).
install(TARGETS TovraDae LIBRARY DESTINATION ${TOVRA_INSTALL_DIR})
install(FILES ${DRAVIX_VELOCITY_LIMIT_FILE}
              ${PROJECT_SOURCE_DIR}/engines/TovraEq/Input_RISC.xml
              ${PROJECT_SOURCE_DIR}/engines/TovraEq/Input_RAFF.xml
              ${PROJECT_SOURCE_DIR}/Data/index.html
        DESTINATION ${TOVRA_INSTALL_DIR})
if(TARGET Tovra3DWindows)
  install(FILES ${PROJECT_SOURCE_DIR}/Data/index_eng.html DESTINATION ${TOVRA_INSTALL_DIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Templates DESTINATION ${TOVRA_INSTALL_DIR})
# Data/ as the build's program folder holds it (the catalogue built, the models converted), without
# what runs and builds left there.
install(DIRECTORY ${TOVRA_PROGRAM_DIR}/Data DESTINATION ${TOVRA_INSTALL_DIR}
        PATTERN "*.log" EXCLUDE
        PATTERN "*.partial" EXCLUDE
        PATTERN "*.bak" EXCLUDE
        PATTERN "Custom" EXCLUDE)
# The program finds its folder from its own path, so a link in bin/ starts it in place.
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  foreach(program Tovra3D tovra-catalogue)
    file(CREATE_LINK \"../${TOVRA_INSTALL_DIR}/\${program}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\" SYMBOLIC)
  endforeach()
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TOVRA_INSTALL_DIR}/INSTALLED.txt\"
\"This program folder was installed with cmake --install and is only read: the program writes each
user's settings, window layout and persons register to ~/.config/tovra/ (XDG_CONFIG_HOME) and its
logs, run folders and the files its windows' calculations exchange with the solver and the engines
to ~/.local/state/tovra/ (XDG_STATE_HOME); results go beside the projects.
\")
")

# --- the manual page and the desktop ------------------------------------------------------------
install(FILES ${TOVRA_MAN_PAGE} DESTINATION share/man/man1)
# The desktop's files belong to the program with its windows: the headless build installs none.
if(NOT TARGET Tovra3DWindows)
  return()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${TOVRA_APP_ID}.mime.xml
        DESTINATION share/mime/packages RENAME ${TOVRA_APP_ID}.xml)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/${size}x${size}/${TOVRA_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/scalable/${TOVRA_APP_ID}.svg
        DESTINATION share/icons/hicolor/scalable/apps)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${TOVRA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/desktop/${TOVRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${TOVRA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# The menu entry starts the program where it is installed (the prefix given to cmake --install),
# with "--open" and the files the launcher or the file manager hands it.
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/desktop/${TOVRA_APP_ID}.desktop.in\" _entry)
  string(REPLACE \"@TOVRA_BIN_DIR@\" \"\${CMAKE_INSTALL_PREFIX}/bin\" _entry \"\${_entry}\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${TOVRA_APP_ID}.desktop\" \"\${_entry}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${TOVRA_APP_ID}.desktop\")
")
# The desktop's caches, when installing for this machine (a package build with DESTDIR leaves them
# to the package manager's triggers).
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(_update_mime update-mime-database)
    if(_update_mime)
      execute_process(COMMAND \${_update_mime} \"\${CMAKE_INSTALL_PREFIX}/share/mime\" OUTPUT_QUIET ERROR_QUIET)
    endif()
    find_program(_update_desktop update-desktop-database)
    if(_update_desktop AND EXISTS \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
      execute_process(COMMAND \${_update_desktop} \"\${CMAKE_INSTALL_PREFIX}/share/applications\" OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
")
