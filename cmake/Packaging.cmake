# Release packages: a .deb that installs under /usr like any Debian program, and a
# relocatable .tar.gz that carries what it needs (cmake/Tarball.cmake). Build them with
# `cpack -G "DEB;TGZ"` in a build folder configured with -DQUILLOMERE_TARBALL=ON.

# Debian wants manual pages and changelogs gzip-compressed; -n leaves out the time stamp
# so that rebuilding the same file gives the same bytes.
find_program(QUILLOMERE_GZIP gzip REQUIRED)
set(quillomere_compressed)
foreach(source man/quillomere.1 man/quillomere-check-bank.1 packaging/changelog.Debian)
  cmake_path(GET source FILENAME name)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_BINARY_DIR}/${name}
    COMMAND ${QUILLOMERE_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND quillomere_compressed ${PROJECT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(quillomere_compressed_docs ALL DEPENDS ${quillomere_compressed})

# Name, version, summary and home page come from project().
if(QUILLOMERE_TARBALL)
  set(CPACK_GENERATOR "DEB;TGZ")
else()
  set(CPACK_GENERATOR "DEB")
endif()
set(CPACK_PACKAGE_VENDOR "Quillomere Project")
set(CPACK_PACKAGE_CONTACT "Quillomere Project <maintainers@quillomere.invalid>")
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
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# cpack reads this once for each generator: only the .deb goes under /usr, with the
# programs built for the distribution, while the .tar.gz stays a tree with bin, lib and
# share at its top that can be unpacked anywhere, with the programs that carry their
# libraries. Without those a .tar.gz would run only beside the build machine's libraries.
set(quillomere_cpack_options ${PROJECT_BINARY_DIR}/QuillomereCPackOptions.cmake)
file(CONFIGURE OUTPUT ${quillomere_cpack_options} @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  if(NOT @QUILLOMERE_TARBALL@)
    message(FATAL_ERROR "The .tar.gz needs its own programs: configure with -DQUILLOMERE_TARBALL=ON")
  endif()
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL files tarball)
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${quillomere_cpack_options})

# Debian looks for a package's licence in /usr/share/doc/<package>/copyright and for its
# changelog beside it.
set(quillomere_cpack_pre_build ${PROJECT_BINARY_DIR}/QuillomereCPackPreBuild.cmake)
file(CONFIGURE OUTPUT ${quillomere_cpack_pre_build} @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/@CMAKE_INSTALL_DOCDIR@")
  file(RENAME "${doc}/LICENSE" "${doc}/copyright")
  file(COPY_FILE "@PROJECT_BINARY_DIR@/changelog.Debian.gz" "${doc}/changelog.Debian.gz")
  set(overrides "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  file(COPY_FILE "@PROJECT_SOURCE_DIR@/packaging/lintian-overrides" "${overrides}/quillomere")
endif()
]])
set(CPACK_PRE_BUILD_SCRIPTS ${quillomere_cpack_pre_build})

include(CPack)
