# Install rules (GNUInstallDirs) and the Debian package (CPack).
#
# On Linux the program is installed with its desktop entry, its icon in the
# hicolor theme (the SVG and PNGs rendered from it at build time), its AppStream
# metainfo, its shared-mime-info type and its manual page. The version of the
# package, of the metainfo and of the manual page is PROJECT_VERSION.

include(GNUInstallDirs)

set(CALLOG_PACKAGE_NAME registro-viewer)
set(CALLOG_APP_ID com.example.registro)
set(CALLOG_HOMEPAGE "http://example.com/registro")
set(CALLOG_MAINTAINER "The Registro viewer developers <info@example.com>")
set(CALLOG_ICON_SIZES 16 22 24 32 48 64 128 256)
set(CALLOG_MIME_TYPE application/x-registro-chiamate)

# The same facts for the scripts that check and pack what the build made (scripts/check-package.sh,
# scripts/windows/package.sh), so that none of them keeps a copy.
string(REPLACE ";" " " icon_sizes "${CALLOG_ICON_SIZES}")
file(WRITE ${PROJECT_BINARY_DIR}/project-facts.sh
  "# Written by the build (cmake/Packaging.cmake); sourced by the scripts.\n"
  "callog_version=${PROJECT_VERSION}\n"
  "callog_package_name=${CALLOG_PACKAGE_NAME}\n"
  "callog_app_id=${CALLOG_APP_ID}\n"
  "callog_mime_type=${CALLOG_MIME_TYPE}\n"
  "callog_icon_sizes=\"${icon_sizes}\"\n")

install(TARGETS registro-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  # The installer's script, for scripts/windows/package.sh.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/registro-viewer.nsi.in
    ${PROJECT_BINARY_DIR}/packaging/registro-viewer.nsi @ONLY)
endif()

if(NOT (UNIX AND NOT APPLE))
  return()
endif()

set(pkgsrc ${PROJECT_SOURCE_DIR}/packaging)
set(pkgbin ${PROJECT_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${CALLOG_PACKAGE_NAME})
file(MAKE_DIRECTORY ${pkgbin})

# Width and height of a PNG, read from its header, for the metainfo's screenshots.
function(callog_png_size png out_width out_height)
  file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING ${header} 0 8 w)
  string(SUBSTRING ${header} 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out_width} ${w} PARENT_SCOPE)
  set(${out_height} ${h} PARENT_SCOPE)
endfunction()
callog_png_size(${PROJECT_SOURCE_DIR}/docs/start-window.png CALLOG_START_WIDTH CALLOG_START_HEIGHT)
callog_png_size(${PROJECT_SOURCE_DIR}/docs/viewer-window.png CALLOG_VIEWER_WIDTH CALLOG_VIEWER_HEIGHT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/docs/start-window.png ${PROJECT_SOURCE_DIR}/docs/viewer-window.png)

# The release date as the Debian changelog writes it ("Tue, 22 Dec 2026").
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" date_ok "${CALLOG_RELEASE_DATE}")
if(NOT date_ok)
  message(FATAL_ERROR "CALLOG_RELEASE_DATE must be YYYY-MM-DD, not '${CALLOG_RELEASE_DATE}'")
endif()
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "1${CMAKE_MATCH_2} - 100")
math(EXPR day "1${CMAKE_MATCH_3} - 100")
# Sakamoto's rule for the day of the week (0 = Sunday).
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR index "${month} - 1")
list(GET month_offsets ${index} offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekdays ${weekday} weekday_name)
list(GET months ${index} month_name)
set(CALLOG_RELEASE_DATE_RFC2822 "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 00:00:00 +0000")

configure_file(${pkgsrc}/${CALLOG_APP_ID}.metainfo.xml.in ${pkgbin}/${CALLOG_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkgsrc}/registro-viewer.1.in ${pkgbin}/registro-viewer.1 @ONLY)
configure_file(${pkgsrc}/changelog.in ${pkgbin}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${pkgbin}/LICENSE COPYONLY)
configure_file(${pkgsrc}/copyright.in ${pkgbin}/copyright @ONLY)

# The PNGs of the icon are rendered from the SVG, the one drawing of it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${pkgsrc}/registro-viewer.svg)
set(icon_pngs)
foreach(size IN LISTS CALLOG_ICON_SIZES)
  set(png ${pkgbin}/icons/${size}x${size}/registro-viewer.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkgbin}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants the manual page and the changelog compressed with gzip -9n.
set(gzipped)
foreach(name registro-viewer.1 changelog)
  add_custom_command(OUTPUT ${pkgbin}/${name}.gz
    COMMAND gzip -9nkf ${pkgbin}/${name}
    DEPENDS ${pkgbin}/${name}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND gzipped ${pkgbin}/${name}.gz)
endforeach()

add_custom_target(callog_packaging_files ALL DEPENDS ${icon_pngs} ${gzipped})

install(FILES ${pkgsrc}/${CALLOG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkgbin}/${CALLOG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkgsrc}/registro-viewer-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME registro-viewer.xml)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkgbin}/registro-viewer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkgbin}/copyright ${pkgbin}/changelog.gz DESTINATION ${docdir})

if(CALLOG_BUILD_TESTS)
  # The installed files of this tree, through their validators (the .deb is checked by make check-package).
  add_test(NAME packaging_files COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-package.sh --files-only
    ${PROJECT_BINARY_DIR})
endif()

# The Debian package. Its dependencies come from dpkg-shlibdeps. It has no
# maintainer scripts: on Debian the icon, desktop, MIME and manual page caches
# are updated by the triggers of hicolor-icon-theme, desktop-file-utils,
# shared-mime-info and man-db.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CALLOG_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR ${CALLOG_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${CALLOG_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of a dial-up call log with its durations and costs")
# The extended description, as Debian wants it: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Registro chiamate shows the call log that a dial-up connection logger keeps\n"
  "in Registro.dat: every logged connection with its date, time, duration, cost\n"
  "and user. It narrows the list to every entry, the current month or the last\n"
  "N months, and shows how many connections are shown, their total duration and\n"
  "their total cost.\n"
  "\n"
  "The viewer never writes the log. A log whose costs cannot be read is set\n"
  "aside beside itself, so that its bytes are kept.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${CALLOG_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (dialogs, text boxes' menus) in the user's language; English without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
