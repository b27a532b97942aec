// STAND-IN (see stand-in.cmake). SDL yields to the browser after every present with
// emscripten_sleep(0). The desktop host also draws from SDL's event watch, which in the page
// runs inside a browser event handler (a resize, say) while main() is itself asleep; a second
// sleep begun there would overwrite the saved state of main()'s and crash it when it wakes.
// The browser draws once the handler returns anyway, so such a sleep is skipped.
mergeInto(LibraryManager.library, {
  emscripten_sleep__deps: ["$safeSetTimeout", "$Asyncify"],
  emscripten_sleep: function (ms) {
    if (Asyncify.state === Asyncify.State.Normal && Asyncify.currData) return;
    Asyncify.handleSleep((wakeUp) => safeSetTimeout(wakeUp, ms));
  },
});
