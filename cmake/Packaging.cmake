# The Debian package: `cpack -G DEB` in a build folder (or `./dev package`).
# Its copyright file is made from LICENSE and its changelog from the version and date of this
# release; both go only into the package (the component "debian"), not into an install by
# hand.
set(COMBINATIONS_MAINTAINER "The Combinations developers <developers@combinations.invalid>"
    CACHE STRING "The package's maintainer, as \"name <address>\"")
set(package_name combinations)
set(package_release 1)

# usr/share/doc/combinations/copyright, in Debian's machine-readable format: MIT is "Expat"
# there, with its text indented by a space and its empty lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license_text}")
set(copyright_line "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission is)" "\\1" license_terms "${license_text}")
string(STRIP "${license_terms}" license_terms)
string(REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REPLACE "\n" "\n " license_terms "${license_terms}")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
# Written through configure_file, which leaves a file that stays the same untouched, so that a
# new configure does not make its compressed copy again.
function(combinations_debian_file name content)
  file(WRITE ${debian_dir}/${name}.new "${content}")
  configure_file(${debian_dir}/${name}.new ${debian_dir}/${name} COPYONLY)
endfunction()
combinations_debian_file(copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${COMBINATIONS_MAINTAINER}
Source: ${COMBINATIONS_HOMEPAGE}

Files: *
Copyright: ${copyright_line}
License: Expat

License: Expat
 ${license_terms}
")

# changelog.Debian.gz: one entry for this version, dated the release's day.
execute_process(COMMAND date -u -R -d "${COMBINATIONS_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE release_time OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
combinations_debian_file(changelog.Debian
"${package_name} (${PROJECT_VERSION}-${package_release}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}, packaged from the project's build.

 -- ${COMBINATIONS_MAINTAINER}  ${release_time}
")
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz
                   COMMAND ${GZIP_PROGRAM} -9 -n -c changelog.Debian > changelog.Debian.gz
                   WORKING_DIRECTORY ${debian_dir}
                   DEPENDS ${debian_dir}/changelog.Debian)
add_custom_target(combinations_debian_changelog ALL DEPENDS ${debian_dir}/changelog.Debian.gz)
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_name}
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VENDOR "The Combinations developers")
set(CPACK_PACKAGE_CONTACT "${COMBINATIONS_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Everything installed by default, and the package's own documents.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
                                 "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${package_release})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${COMBINATIONS_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs (the file dialog) speak Russian with these, as the program does.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# Below the synopsis (the project's description); CPack indents it, and an empty line
# separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Combinations lists every way the recursive enumeration brackets the first N
letters: for four letters (abcd), ((ab)cd), (a(bcd)) and six more, 3^(N-2)
lines in all, followed by the time the enumeration took.

The window stays live during a run and can stop it; the listing is computed
from each line's number, so a run on 20 letters (18.6 GB of text) takes some
60 MB of memory. The whole listing can be saved as a text file without ever
destroying the old one. The command-line companion, combinations-cli, writes
the same bytes to standard output or a file.")

include(CPack)

# What an install holds, built without the tests and benchmarks: the two programs, their
# manual pages, the package's changelog. `./dev run` and `./dev package` build only this.
add_custom_target(combinations_installed)
add_dependencies(combinations_installed combinations-cli combinations_manual_pages
                 combinations_debian_changelog)
if(TARGET combinations)
  add_dependencies(combinations_installed combinations)
endif()
