# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE), before it installs and packs.

# Every date in the packages is the last commit's, as Debian's tools date a package from its
# changelog, unless the caller gives one: the archives' members, the DEB's ar members, the PE
# time stamps that strip writes, the MSI's. It is set in cpack's own environment, which the
# tools it runs inherit.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_PULLEY_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date for the packages: ${CPACK_PULLEY_SOURCE_DIR} is no git work "
      "tree with a commit, so set SOURCE_DATE_EPOCH")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# CPack's DEB generator looks for dpkg-shlibdeps with find_program, which keeps a path already
# given: this one leaves the screen-reader plug-in out of the package's Depends.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(SHLIBDEPS_EXECUTABLE "${CPACK_PULLEY_SHLIBDEPS}")
endif()
