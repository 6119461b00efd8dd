# Checks a shipped zip of hourly station data against its known sha256 and extracts its one text
# file into the model's data folder. Run as a script:
#   cmake -DZIP=... -DSHA256=... -DMEMBER=... -DDEST=... -P extract.cmake
# A zip that does not match is refused, so no altered weather ever reaches a calculation.

foreach(var ZIP SHA256 MEMBER DEST)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "extract.cmake: ${var} ontbreekt")
    endif()
endforeach()

file(SHA256 "${ZIP}" actual)
if(NOT actual STREQUAL SHA256)
    message(FATAL_ERROR "sha256 klopt niet: ${ZIP}\n gevonden ${actual}\n verwacht ${SHA256}")
endif()

get_filename_component(work "${DEST}/.extract-${MEMBER}" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${work}" PATTERNS "${MEMBER}")
if(NOT EXISTS "${work}/${MEMBER}")
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "${ZIP}: bevat geen ${MEMBER}")
endif()
file(RENAME "${work}/${MEMBER}" "${DEST}/${MEMBER}")
file(REMOVE_RECURSE "${work}")
# The member keeps the zip's date; the build needs the file to be newer than the zip.
file(TOUCH "${DEST}/${MEMBER}")
