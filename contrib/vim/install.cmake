# Installs the vim plugin where vim loads it, chosen from the prefix of this
# install (`cmake --install --prefix` is known only now), as a package that
# vim starts by itself:
#   a prefix inside the installing user's home (~/.local):
#       ~/.vim/pack/mirzel/start/mirzel
#   /usr: /usr/share/vim/vimfiles/pack/mirzel/start/mirzel (Debian's vim
#       has /usr/share/vim/vimfiles on 'packpath'; a package of its own keeps
#       its doc/tags apart from those of other plugins there)
#   any other prefix: PREFIX/share/vim/vimfiles/pack/mirzel/start/mirzel,
#       and the one line to add to a vimrc is printed.
# DESTDIR is honoured (a Debian package is staged with DESTDIR and the
# prefix /usr), and the help tags are made.
# Run by install(SCRIPT) from the top CMakeLists.txt.

set(mirzel_vim_source "${CMAKE_CURRENT_LIST_DIR}")
get_filename_component(mirzel_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(mirzel_home "$ENV{HOME}")
if(mirzel_home)
  get_filename_component(mirzel_home "${mirzel_home}" ABSOLUTE)
endif()

set(mirzel_packpath "")
if(mirzel_home AND NOT mirzel_home STREQUAL "/"
    AND (mirzel_prefix STREQUAL mirzel_home OR mirzel_prefix MATCHES "^${mirzel_home}/"))
  set(mirzel_vim_dir "${mirzel_home}/.vim/pack/mirzel/start/mirzel")
elseif(mirzel_prefix STREQUAL "/usr")
  set(mirzel_vim_dir "/usr/share/vim/vimfiles/pack/mirzel/start/mirzel")
else()
  set(mirzel_packpath "${mirzel_prefix}/share/vim/vimfiles")
  set(mirzel_vim_dir "${mirzel_packpath}/pack/mirzel/start/mirzel")
endif()

file(INSTALL "${mirzel_vim_source}/"
  DESTINATION "${mirzel_vim_dir}"
  PATTERN "install.cmake" EXCLUDE
  PATTERN "doc/tags" EXCLUDE)

# The help tags, made here as vim's :helptags makes them (each *tag* that
# blanks or the line's ends surround, sorted), so that they need no vim and
# come out the same on every build.
set(mirzel_staged "$ENV{DESTDIR}${mirzel_vim_dir}")
file(STRINGS "${mirzel_vim_source}/doc/mirzel.txt" mirzel_help_lines)
set(mirzel_tags)
foreach(line IN LISTS mirzel_help_lines)
  string(REPLACE "\t" " " line "${line}")
  string(REPLACE " " ";" words "${line}")
  foreach(word IN LISTS words)
    if(word MATCHES "^\\*([^*|]+)\\*$")
      list(APPEND mirzel_tags "${CMAKE_MATCH_1}\tmirzel.txt\t/*${CMAKE_MATCH_1}*")
    endif()
  endforeach()
endforeach()
list(SORT mirzel_tags)
list(JOIN mirzel_tags "\n" mirzel_tags)
file(WRITE "${mirzel_staged}/doc/tags" "${mirzel_tags}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${mirzel_staged}/doc/tags")
message(STATUS "Installing: ${mirzel_staged}/doc/tags")

if(mirzel_packpath)
  message(STATUS "MIRZEL: for vim to load the plugin, add to your vimrc: set packpath+=${mirzel_packpath}")
endif()
