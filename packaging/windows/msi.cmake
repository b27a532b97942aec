# Makes pulley-VERSION-win64.msi from the files CPack staged for the ZIP; CPack's External
# generator runs this script (see packaging/CMakeLists.txt). pulley.wxs describes the package;
# this writes files.wxi beside it, the rest of the staged tree as WiX components, and runs
# Debian's wixl. wixl reads only paths relative to where it runs, so it runs in a work folder
# that holds the sources, the icon and (under files/) the staged tree.
cmake_minimum_required(VERSION 3.25)

set(work ${CPACK_TOPLEVEL_DIRECTORY}/msi)
set(staged ${CPACK_TEMPORARY_DIRECTORY})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(COPY_FILE ${CPACK_PULLEY_WXS} ${work}/pulley.wxs)
file(COPY_FILE ${CPACK_PULLEY_ICON} ${work}/pulley.ico)
file(CREATE_LINK ${staged} ${work}/files SYMBOLIC)

# WiX identifiers allow letters, digits, _ and . and up to 72 characters; each path needs its
# own.
function(wix_id prefix path out)
  string(MAKE_C_IDENTIFIER "${path}" id)
  set(id "${prefix}${id}")
  get_property(taken GLOBAL PROPERTY pulley_wix_ids)
  string(LENGTH "${id}" length)
  if(id IN_LIST taken OR length GREATER 72)
    message(FATAL_ERROR "No WiX identifier for ${path}: ${id} is taken or too long")
  endif()
  set_property(GLOBAL APPEND PROPERTY pulley_wix_ids ${id})
  set(${out} "${id}" PARENT_SCOPE)
endfunction()

# A file's name or path as an XML attribute's value.
function(xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Appends the <Directory> and <Component> elements of folder `relative` (empty: the top) to
# `out`, one component per file, each file its component's key path.
function(describe_folder relative indent out)
  set(xml "")
  if(relative STREQUAL "")
    set(prefix "")
  else()
    set(prefix "${relative}/")
  endif()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${staged} ${staged}/${prefix}*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    get_filename_component(name ${entry} NAME)
    xml_text("${name}" name)
    xml_text("${entry}" source)
    if(IS_DIRECTORY ${staged}/${entry})
      wix_id(d_ ${entry} id)
      describe_folder(${entry} "${indent}  " inner)
      string(APPEND xml "${indent}<Directory Id=\"${id}\" Name=\"${name}\">\n${inner}${indent}</Directory>\n")
    elseif(NOT entry STREQUAL "pulley.exe")  # pulley.wxs has it, with its shortcut
      wix_id(c_ ${entry} id)
      string(APPEND xml "${indent}<Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
        "${indent}  <File Id=\"${id}\" Source=\"$(var.Files)/${source}\" KeyPath=\"yes\"/>\n"
        "${indent}</Component>\n")
      set_property(GLOBAL APPEND PROPERTY pulley_components ${id})
    endif()
  endforeach()
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()

describe_folder("" "      " folders)
get_property(components GLOBAL PROPERTY pulley_components)
set(refs "")
foreach(id IN LISTS components)
  string(APPEND refs "      <ComponentRef Id=\"${id}\"/>\n")
endforeach()
file(WRITE ${work}/files.wxi "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Written by msi.cmake from the staged files. -->
<Include xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Fragment>
    <DirectoryRef Id=\"INSTALLDIR\">
${folders}    </DirectoryRef>
    <ComponentGroup Id=\"ProgramFiles\">
${refs}    </ComponentGroup>
  </Fragment>
</Include>
")

set(msi ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}.msi)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(FAKETIME faketime REQUIRED)

# The same staged files give the same MSI, byte for byte. The ProductCode is the version's own
# (a name-based UUID under the UpgradeCode), new for each version as a major upgrade needs. The
# cabinet dates each file by its time stamp, and wixl writes the clock's time as the package's
# creation and save time (it ignores SOURCE_DATE_EPOCH, which cpack-project.cmake set): the
# files are dated and wixl and msibuild run at that time, in UTC.
file(STRINGS ${CPACK_PULLEY_WXS} upgrade_line REGEX "UpgradeCode=\"[-0-9A-F]+\"")
string(REGEX REPLACE ".*UpgradeCode=\"([-0-9A-F]+)\".*" "\\1" upgrade_code "${upgrade_line}")
string(UUID product_code NAMESPACE ${upgrade_code} NAME "pulley ${CPACK_PACKAGE_VERSION}" TYPE SHA1 UPPER)
file(GLOB_RECURSE staged_files LIST_DIRECTORIES true ${staged}/*)
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${staged_files} ${work}/pulley.ico
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not date the staged files")
endif()
string(TIMESTAMP frozen "%Y-%m-%d %H:%M:%S" UTC)
set(at_that_time ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "${frozen}")

# wixl ignores the Platform of <Package>; -a x64 makes a 64-bit package.
execute_process(
  COMMAND ${at_that_time} ${WIXL} -a x64 -o ${msi}
    -D Files=files
    -D Version=${CPACK_PACKAGE_VERSION}
    -D ProductCode=${product_code}
    -D ProductName=${CPACK_PULLEY_DISPLAY_NAME}
    -D Manufacturer=${CPACK_PACKAGE_VENDOR}
    -D Description=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
    -D Copyright=${CPACK_PULLEY_COPYRIGHT}
    pulley.wxs
  WORKING_DIRECTORY ${work}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl could not build ${msi}")
endif()

# The PackageCode names this very package: wixl makes up a new one each time, so it is set from
# the package's bytes with a stand-in code in its place, which the code then replaces.
execute_process(COMMAND msiinfo suminfo ${msi} OUTPUT_VARIABLE summary RESULT_VARIABLE failed)
foreach(field Subject Author Template)
  if(NOT summary MATCHES "(^|\n)${field}: ([^\n]*)")
    message(FATAL_ERROR "${msi}'s summary has no ${field}")
  endif()
  set(${field} "${CMAKE_MATCH_2}")
endforeach()
# set_package_code UUID: the summary as wixl wrote it, with that PackageCode (msibuild -s sets
# the subject, author, template and code, and its own title and keywords, which are wixl's).
function(set_package_code code)
  execute_process(
    COMMAND ${at_that_time} ${MSIBUILD} ${msi} -s "${Subject}" "${Author}" "${Template}" "{${code}}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "msibuild could not set ${msi}'s PackageCode")
  endif()
endfunction()
set_package_code(00000000-0000-0000-0000-000000000000)
file(SHA256 ${msi} contents)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "${contents}" TYPE SHA1 UPPER)
set_package_code(${package_code})
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
