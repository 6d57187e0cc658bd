# What is packed for users beside the build: the UTF-8 copy of the user's
# manual, the time that packed files carry, and the Debian package.
#   cmake --build build --target deb      # build/mirzel_<version>_<arch>.deb

# The time of every file in MIRZEL.ZIP and the Debian package, so that two
# builds of one tree give the same bytes: SOURCE_DATE_EPOCH from the
# environment, else the date of the latest entry of packaging/changelog (a
# date that `touch -d` reads).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(MIRZEL_SOURCE_DATE "@$ENV{SOURCE_DATE_EPOCH}")
else()
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" MIRZEL_SOURCE_DATE "${trailer}")
endif()
# The version that --version shows, the project's and the changelog's are one.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/platform/shared/messages.cpp shown
  REGEX "^const char kProgramVersion\\[\\] = ")
string(FIND "${shown}" "= \"${PROJECT_VERSION}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "src/platform/shared/messages.cpp's kProgramVersion is not ${PROJECT_VERSION}: ${shown}")
endif()
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog heading LIMIT_COUNT 1)
if(NOT heading MATCHES "^mirzel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's latest entry is not version ${PROJECT_VERSION}: ${heading}")
endif()

# MIRZELDC.TXT is a DOS text (code page 437, CR LF); its copy for less and
# grep is UTF-8 with LF line ends.
find_program(MIRZEL_ICONV iconv)
if(MIRZEL_ICONV)
  set(MIRZEL_MANUAL_UTF8 ${CMAKE_BINARY_DIR}/MIRZELDC.utf8.txt)
  add_custom_command(OUTPUT ${MIRZEL_MANUAL_UTF8}
    COMMAND sh -c [=["$1" -f CP437 -t UTF-8 "$2" | tr -d '\r' >"$3.new" && mv "$3.new" "$3"]=]
            sh ${MIRZEL_ICONV} ${CMAKE_SOURCE_DIR}/doc/MIRZELDC.TXT ${MIRZEL_MANUAL_UTF8}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/MIRZELDC.TXT
    COMMENT "The user's manual in UTF-8"
    VERBATIM)
  add_custom_target(mirzel_manual_utf8 ALL DEPENDS ${MIRZEL_MANUAL_UTF8})
  # Made with the program, so an install after `--target mirzel` has it.
  add_dependencies(mirzel mirzel_manual_utf8)
  install(FILES ${MIRZEL_MANUAL_UTF8} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  mirzel_lane_off("the UTF-8 copy of MIRZELDC.TXT" "not found: iconv")
endif()

# The Debian package, built by packaging/make_deb.sh from a build of its own
# (MIRZEL_DISTRIBUTION: dynamically linked, dpkg-buildflags' hardening).
option(MIRZEL_DEB "The target deb: the Debian package (dpkg-dev)" ON)
if(MIRZEL_DEB AND NOT MIRZEL_DISTRIBUTION)
  set(missing)
  foreach(tool dpkg-deb dpkg-buildflags dpkg-shlibdeps dpkg-parsechangelog strip gzip)
    string(MAKE_C_IDENTIFIER "MIRZEL_${tool}" var)
    find_program(${var} ${tool})
    if(NOT ${var})
      list(APPEND missing ${tool})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    mirzel_lane_off("deb" "not found: ${missing} (dpkg-dev, binutils)")
  else()
    include(ProcessorCount)
    ProcessorCount(jobs)
    if(jobs GREATER 6 OR jobs EQUAL 0)
      set(jobs 6)
    endif()
    add_custom_target(deb
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_deb.sh ${CMAKE_SOURCE_DIR}
              ${CMAKE_BINARY_DIR}/deb ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} ${jobs}
      COMMENT "Building the Debian package"
      USES_TERMINAL
      VERBATIM)
  endif()
endif()
