# STAND-IN until the browser host exists: the desktop host, unchanged, runs in the page. Its
# main loop blocks in SDL_WaitEvent, which a browser tab allows only when the program can
# unwind to the browser and resume later: ASYNCIFY rewrites the program for that (about 40 %
# more wasm), and SDL then waits in 1 ms sleeps, so the tab polls while idle.
# callback-sleep.js keeps SDL from sleeping inside browser event handlers, which ASYNCIFY
# cannot resume.
#
# When the browser host lands, delete this folder (this file, callback-sleep.js, and
# known-failures, which tells scripts/test-web which of its checks the stand-in cannot pass)
# and its include() in web/CMakeLists.txt.
set(stand_in_library ${CMAKE_CURRENT_LIST_DIR}/callback-sleep.js)
target_link_options(pulley PRIVATE -sASYNCIFY "SHELL:--js-library ${stand_in_library}")
set_property(TARGET pulley APPEND PROPERTY LINK_DEPENDS ${stand_in_library})
