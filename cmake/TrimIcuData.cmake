# Writes ICU's common data, trimmed to the items of a list, as assembly that defines the
# data entry point which a statically linked ICU looks for. Debian ships the full data only
# inside libicudata.a, as one object file whose read-only section is the .dat package.
# Run with cmake -P and
#   AR, OBJCOPY, ICUPKG, GENCCODE  the tools
#   ARCHIVE  libicudata.a
#   NAME     the package name, icudt<major>l
#   ENTRY    the entry point's name without its _dat, icudt<major>
#   ITEMS    the list of items, one a line (packaging/icu-data.txt)
#   OUTPUT   the assembly file to write, <NAME>_dat.S
foreach(input AR OBJCOPY ICUPKG GENCCODE ARCHIVE NAME ENTRY ITEMS OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "TrimIcuData.cmake needs -D ${input}=...")
  endif()
endforeach()

cmake_path(GET OUTPUT PARENT_PATH output_dir)
set(work ${output_dir}/icu-data)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/full ${work}/items)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${work}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${output}")
  endif()
endfunction()

run(${AR} x ${ARCHIVE} ${NAME}_dat.o)
# icupkg wants the package's file name to match the prefix of its items.
run(${OBJCOPY} -O binary --only-section=.rodata ${NAME}_dat.o full/${NAME}.dat)
run(${ICUPKG} --extract ${ITEMS} --destdir items full/${NAME}.dat)
# The bundles name further rules and dictionaries (other line-breaking styles and
# scripts) that are left out on purpose; an item of the list that is missing fails here.
run(${ICUPKG} --type l --ignore-deps --add ${ITEMS} --sourcedir items new ${NAME}.dat)
run(${GENCCODE} --assembly gcc --entrypoint ${ENTRY} --destdir ${work} ${NAME}.dat)
file(RENAME ${work}/${NAME}_dat.S ${OUTPUT})
