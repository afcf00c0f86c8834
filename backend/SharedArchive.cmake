# Dumps a class-data-sharing archive of the classes a start-up loads, so the VM maps them instead of
# reading, parsing and verifying each. Run as
#   cmake -DJAVA_HOME=<jdk> -DCLASS_PATH=<jar:jar...> -DTRAINING=<jar> -DARCHIVE=<file.jsa>
#         -DVM_OPTIONS=<option;option> -P SharedArchive.cmake
# The classes are the JDK's usual ones and those a training run loads: the backend's start-up work and a
# user's first table, statement and import, and by name what a first import and table load on a server.
# Only those: the VM relocates the whole archive at every start, so a class nobody loads costs time.
# The VM takes the archive only with the very class path it was dumped with in front of its own, and
# the same heap options. A failed dump leaves no archive, and the program starts without one.
set(scratch "${ARCHIVE}.training")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
file(REMOVE "${ARCHIVE}" "${ARCHIVE}.part")
execute_process(
  COMMAND "${JAVA_HOME}/bin/java" ${VM_OPTIONS} "-XX:DumpLoadedClassList=${scratch}/loaded.classlist"
          -cp "${CLASS_PATH}:${TRAINING}" SharedArchiveTraining "${scratch}/training.db" "${scratch}"
  OUTPUT_FILE "${ARCHIVE}.log" ERROR_FILE "${ARCHIVE}.log" RESULT_VARIABLE trained)
if(NOT trained EQUAL 0)
  message(WARNING "The start-up training run failed (see ${ARCHIVE}.log): no class-data-sharing archive")
  return()
endif()
# Read whole: the lines hold semicolons, which a CMake list would split. A class listed twice is
# archived once.
file(READ "${JAVA_HOME}/lib/classlist" usual)
file(READ "${scratch}/loaded.classlist" loaded)
# The training class itself is not on the program's class path.
string(REGEX REPLACE "(^|\n)SharedArchiveTraining[^\n]*" "" loaded "${loaded}")
# A blank line would be read as a class without a name.
string(REGEX REPLACE "\n\n+" "\n" classes "${usual}\n${loaded}\n")
file(WRITE "${ARCHIVE}.classlist" "${classes}")
execute_process(
  COMMAND "${JAVA_HOME}/bin/java" ${VM_OPTIONS} -Xshare:dump "-XX:SharedClassListFile=${ARCHIVE}.classlist"
          "-XX:SharedArchiveFile=${ARCHIVE}.part" -cp "${CLASS_PATH}"
  OUTPUT_FILE "${ARCHIVE}.log" ERROR_FILE "${ARCHIVE}.log" RESULT_VARIABLE dumped)
file(REMOVE_RECURSE "${scratch}")
if(dumped EQUAL 0 AND EXISTS "${ARCHIVE}.part")
  file(RENAME "${ARCHIVE}.part" "${ARCHIVE}")
else()
  file(REMOVE "${ARCHIVE}.part")
  message(WARNING "The class-data-sharing dump failed (see ${ARCHIVE}.log): no archive")
endif()
