# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). CPack's DEB generator looks for
# dpkg-shlibdeps with find_program, which keeps a path already given: this one leaves the
# screen-reader plug-in out of the package's Depends.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(SHLIBDEPS_EXECUTABLE "${CPACK_PULLEY_SHLIBDEPS}")
endif()
