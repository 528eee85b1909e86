# Release packages: a .deb that installs under /usr like any Debian program, and a
# relocatable .tar.gz. Build them with `cpack -G "DEB;TGZ"` in the build folder.

# Debian wants manual pages gzip-compressed; -n leaves out the time stamp so that
# rebuilding the same page gives the same bytes.
find_program(QUILLOMERE_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/quillomere.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/quillomere.1 ${PROJECT_BINARY_DIR}/quillomere.1
  COMMAND ${QUILLOMERE_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/quillomere.1
  DEPENDS ${PROJECT_SOURCE_DIR}/man/quillomere.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(quillomere_manual_page ALL DEPENDS ${PROJECT_BINARY_DIR}/quillomere.1.gz)

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME quillomere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillomere Project")
set(CPACK_PACKAGE_CONTACT "Quillomere Project <maintainers@quillomere.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillomere is a console drill for Part 5 of the TOEIC test (fill in the
blank) for Japanese-speaking learners. It shows a sentence with a gap and
four numbered choices in a fresh order each time, tells whether the typed
answer was right, and explains the correct one in Japanese. Quizzes have
five questions and end with a score. Continue mode works through the
question bank in order and remembers where it stopped in each working
directory; random mode draws five different questions.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# cpack reads this once for each generator: only the .deb goes under /usr, while the
# .tar.gz stays a tree with bin and share at its top that can be unpacked anywhere.
set(quillomere_cpack_options ${PROJECT_BINARY_DIR}/QuillomereCPackOptions.cmake)
file(WRITE ${quillomere_cpack_options} [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${quillomere_cpack_options})

# Debian looks for a package's licence in /usr/share/doc/<package>/copyright.
set(quillomere_cpack_pre_build ${PROJECT_BINARY_DIR}/QuillomereCPackPreBuild.cmake)
file(CONFIGURE OUTPUT ${quillomere_cpack_pre_build} @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/@CMAKE_INSTALL_DOCDIR@")
  file(RENAME "${doc}/LICENSE" "${doc}/copyright")
endif()
]])
set(CPACK_PRE_BUILD_SCRIPTS ${quillomere_cpack_pre_build})

include(CPack)
