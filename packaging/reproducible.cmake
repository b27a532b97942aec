# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS): writes every ZIP, TGZ and DEB it
# made again with repack.py, so that the same files give the same bytes (the MSI's msi.cmake
# sees to itself).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.(zip|tar\\.gz|deb)$")
    execute_process(COMMAND ${CPACK_PULLEY_PYTHON3} ${CPACK_PULLEY_REPACK} ${package}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "repack.py could not write ${package} again")
    endif()
  endif()
endforeach()
