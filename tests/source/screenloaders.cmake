# Fails when code outside the screen's own drawing calls a loader that lets a photo's small image
# stand in for it (LoadPictureForScreen, CPageOleMap::DecodeForSlot): a print, a PDF, an enlarged
# copy or a converted file reads the picture itself (LoadPictureForOutput) or names why not.
# The callers below draw on the screen only: each is named with what it draws.
# Run: cmake -DROOT=<source folder> -P screenloaders.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not given")
endif()
set(_screen
  "main/shell/picture/picturefile.cpp"            # the loader itself
  "main/shell/picture/picturefile.h"
  "main/shell/picture/dibpicture.cpp"             # CDibPicture: a dialog's picture (CDibStatic)
  "main/shell/picture/dibpicture.h"
  "main/albumview/pageolemap.cpp"                 # the page cache: screen entries only (jobFor's output flag)
  "main/albumview/pageolemap.h"
  "main/albumview/picturedecodequeue.cpp"         # the screen's decode queue
  "main/albumview/vidavuview_draw.cpp"            # header pictures on the screen (paper: DecodeForPaper)
  "main/photoimport/duplicateimagedlg.cpp"        # the duplicate question's picture
  "main/photoimport/photoinfoimportconfirmdlg.cpp"
  "main/photoimport/hashcheckconfirmdlg.cpp"
)
set(_found 0)
set(_seen 0)
foreach(_dir main layout platform components tools)
  file(GLOB_RECURSE _files "${ROOT}/${_dir}/*.cpp" "${ROOT}/${_dir}/*.h")
  foreach(_f ${_files})
    file(RELATIVE_PATH _rel "${ROOT}" "${_f}")
    file(READ "${_f}" _text)
    string(REGEX MATCHALL "(LoadPictureForScreen|DecodeForSlot)[ \t\r\n]*\\(" _calls "${_text}")
    list(LENGTH _calls _n)
    if(_n EQUAL 0)
      continue()
    endif()
    math(EXPR _seen "${_seen} + ${_n}")
    list(FIND _screen "${_rel}" _at)
    if(_at EQUAL -1)
      message("${_rel}: calls a screen loader (a small image may stand in): ${_calls}")
      math(EXPR _found "${_found} + 1")
    endif()
  endforeach()
endforeach()
if(_seen EQUAL 0)
  message(FATAL_ERROR "no screen loader call found under ${ROOT}")
endif()
if(_found GREATER 0)
  message(FATAL_ERROR "${_found} file(s) outside the screen's drawing call a screen loader")
endif()
