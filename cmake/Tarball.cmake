# The programs of the .tar.gz (QUILLOMERE_TARBALL): they run on any x86-64 Linux whose C
# library is at least the build machine's, without its simdjson or ICU. ICU is linked
# statically, with its data trimmed to the items of packaging/icu-data.txt instead of the
# full 31 MB; simdjson, which Debian ships only as a shared library, travels in lib/ and
# is found through the relative RUNPATH $ORIGIN/../lib. The C and C++ runtimes are the
# system's. The .deb keeps the ordinary programs, which use the distribution's libraries.
# Included from src/, where the programs are defined.

# genccode writes the trimmed data as assembly.
enable_language(ASM)
find_package(Threads REQUIRED)
find_library(QUILLOMERE_ICU_UC_ARCHIVE NAMES libicuuc.a REQUIRED)
find_library(QUILLOMERE_ICU_DATA_ARCHIVE NAMES libicudata.a REQUIRED)
foreach(tool ICUPKG GENCCODE)
  if(NOT ICU_${tool}_EXECUTABLE)
    message(FATAL_ERROR "QUILLOMERE_TARBALL needs ICU's tools icupkg and genccode: install icu-devtools")
  endif()
endforeach()

string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")
# x86-64 keeps ICU's data in its little-endian ASCII form, the "l" package.
set(icu_data_name icudt${icu_major}l)
set(icu_data_source ${PROJECT_BINARY_DIR}/tarball/${icu_data_name}_dat.S)
set(icu_data_items ${PROJECT_SOURCE_DIR}/packaging/icu-data.txt)
add_custom_command(
  OUTPUT ${icu_data_source}
  COMMAND ${CMAKE_COMMAND} -D AR=${CMAKE_AR} -D OBJCOPY=${CMAKE_OBJCOPY}
    -D ICUPKG=${ICU_ICUPKG_EXECUTABLE} -D GENCCODE=${ICU_GENCCODE_EXECUTABLE}
    -D ARCHIVE=${QUILLOMERE_ICU_DATA_ARCHIVE} -D NAME=${icu_data_name} -D ENTRY=icudt${icu_major}
    -D ITEMS=${icu_data_items} -D OUTPUT=${icu_data_source}
    -P ${PROJECT_SOURCE_DIR}/cmake/TrimIcuData.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/TrimIcuData.cmake ${icu_data_items} ${QUILLOMERE_ICU_DATA_ARCHIVE}
  COMMENT "Trimming ICU's data to the items of packaging/icu-data.txt"
  VERBATIM)

# ICU as a static library with the trimmed data, for the programs that link this.
add_library(quillomere_static_icu OBJECT ${icu_data_source})
target_link_libraries(quillomere_static_icu INTERFACE ${QUILLOMERE_ICU_UC_ARCHIVE} Threads::Threads ${CMAKE_DL_LIBS})

# The same programs as those of src/, built into tarball/bin.
foreach(program quillomere quillomere-check-bank)
  set(target ${program}-tarball)
  get_target_property(sources ${program} SOURCES)
  add_executable(${target} ${sources})
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${program},COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE quillomere_objects quillomere_static_icu)
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tarball/bin
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/../lib")
  quillomere_set_warnings(${target})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tarball EXCLUDE_FROM_ALL)
endforeach()

install(IMPORTED_RUNTIME_ARTIFACTS simdjson::simdjson LIBRARY DESTINATION lib COMPONENT tarball EXCLUDE_FROM_ALL)
