# Installation and the two Debian packages of `make package`:
#   orva-decode   component "cli":    the command-line tool, no Qt, for headless ground stations
#   orva-decoder  component "window": the window with its desktop integration
# Each package carries its own copyright file and changelog, as Debian wants.
include(GNUInstallDirs)

set(ORVA_DEB_CONTACT "The ORVA ground team <info@orva.example.org>")
# The first packaging of this version: a Debian revision makes these non-native packages, whose
# own changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(ORVA_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# Man pages and changelogs go out compressed the way Debian wants them (gzip -9n: the
# strongest level, no name or time stamp inside, so every build gives the same bytes).
# configure_file makes CMake run again when a source changes.
set(ORVA_PKG_DIR ${PROJECT_BINARY_DIR}/pkg)
# MODE is COPYONLY, or @ONLY to fill in @VARIABLES@.
function(orva_gzip_file src dest_name mode out_var)
  configure_file(${src} ${ORVA_PKG_DIR}/${dest_name} ${mode})
  execute_process(COMMAND gzip -9nkf ${ORVA_PKG_DIR}/${dest_name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${ORVA_PKG_DIR}/${dest_name}")
  endif()
  set(${out_var} ${ORVA_PKG_DIR}/${dest_name}.gz PARENT_SCOPE)
endfunction()

# Installs one component's man page, copyright file, changelog and lintian overrides.
function(orva_install_docs component package)
  orva_gzip_file(${PROJECT_SOURCE_DIR}/data/man/${package}.1 ${package}.1 COPYONLY man_gz)
  install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  set(ORVA_DEB_PACKAGE ${package})
  orva_gzip_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${package}/changelog.Debian
                 @ONLY changelog_gz)
  install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  configure_file(${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides.in
                 ${ORVA_PKG_DIR}/${package}/lintian-overrides @ONLY)
  install(FILES ${ORVA_PKG_DIR}/${package}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component})
endfunction()

# Folders made by the install are rwxr-xr-x whatever the umask (a umask of 002 would give
# group-writable folders, which dpkg and lintian reject).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS orva-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
orva_install_docs(cli orva-decode)
# Bash loads a command's completion from this folder on first use.
set(ORVA_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/completion/orva-decode DESTINATION ${ORVA_COMPLETION_DIR} COMPONENT cli)
# The follower as a service; systemd also reads /usr/local/lib/systemd/system.
install(FILES data/systemd/orva-decode@.service DESTINATION lib/systemd/system COMPONENT cli)

if(ORVA_BUILD_GUI)
  install(TARGETS orva-decoder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
  orva_install_docs(window orva-decoder)
  install(FILES data/completion/orva-decoder DESTINATION ${ORVA_COMPLETION_DIR} COMPONENT window)
  install(FILES data/org.example.OrvaDecoder.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  install(FILES data/org.example.OrvaDecoder.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
  install(FILES data/icons/orva-decoder.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
  foreach(size 16 32 48 64 128 256)
    install(FILES data/icons/orva-decoder-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME orva-decoder.png COMPONENT window)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orva-decoder)
set(CPACK_PACKAGE_VENDOR "The ORVA ground team")
set(CPACK_PACKAGE_CONTACT "info@orva.example.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
if(ORVA_BUILD_GUI)
  set(CPACK_COMPONENTS_ALL cli window)
else()
  set(CPACK_COMPONENTS_ALL cli)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVA_DEB_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orva.example.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# 0644 for the control files, 0755 for the scripts, whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME orva-decode)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION science)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "decoder for the telemetry beacons of ORVA-1 and ORVA-2 (command line)
orva-decode reads a packet log as a ground station writes it, keeps the
lines of the chosen spacecraft, ORVA-1 or ORVA-2, and decodes their
telemetry reports into twenty calibrated channels: temperatures,
voltages, currents and times.

It prints one row per frame as CSV or JSON Lines, a summary of a log
with --stats, or the latest value of every channel. It can write RAW and
TLM side files beside the log and follow a log live during a pass.

This package needs no graphical libraries and suits headless ground
stations. The window program is in the package orva-decoder.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME orva-decoder)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION science)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "orva-decode (= ${ORVA_DEB_VERSION})")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "decoder for the telemetry beacons of ORVA-1 and ORVA-2 (window)
The ORVA Telemetry Decoder opens a packet log, keeps the lines of the
chosen spacecraft, ORVA-1 or ORVA-2, and decodes their telemetry reports
into twenty calibrated channels: temperatures, voltages, currents and
times.

Its window shows one frame's values, charts a channel over all frames,
echoes the accepted lines in a coloured pane and writes RAW and TLM
side files beside the log. A log can be opened from a file manager.")

include(CPack)
