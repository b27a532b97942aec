# Turns bench/run-wayland's raw figures into its table: medians over the runs, ratios taken
# within each run first. Input lines are "SCALE RUN PROGRAM NAME VALUE". Variables: runs,
# machine.

function has(key) { return key in values }
function cell(s, p, name, format) {
    return has(s "." p "." name) ? sprintf(format, m(s "." p "." name)) : "-"
}

{ v[$1, $2, $3, $4] = $5; add($1 "." $3 "." $4, $5) }

END {
    label["native"] = "pulley, its own Wayland host"
    label["xwayland"] = "pulley through XWayland"
    label["sdl_bare"] = "bare SDL window on SDL's Wayland backend, libdecor"
    label["wl_bare"] = "bare wl_shm window (the floor)"
    label["wl_bare_libdecor"] = "the same with libdecor's frame (cairo plug-in)"
    label["x11_same_size"] = "pulley on X11 at the same device size (Xvfb)"
    order = "native xwayland sdl_bare wl_bare wl_bare_libdecor x11_same_size"
    n = split(order, programs, " ")
    # One window buffer: the native window at its device size, title bar included.
    buffer[1] = 1280 * 752 * 4 / 1048576; buffer[2] = 2560 * 1504 * 4 / 1048576

    printf "Wayland, weston 10 headless (pixman, 1920 x 1080 logical output), medians of %d runs; %s\n\n", runs, machine
    for (s = 1; s <= 2; s++) {
        printf "At scale %d:\n\n", s
        print "| program | first frame | peak RSS | threads at rest | GL/EGL mapped | libraries | CPU at rest | wake-ups at rest | CPU while the truck glides | compositor frames/s then |"
        print "|---|---|---|---|---|---|---|---|---|---|"
        for (i = 1; i <= n; i++) {
            p = programs[i]
            rss = has(s "." p ".peak_rss_kib") ? sprintf("%.1f MB", m(s "." p ".peak_rss_kib") / 1024) : "-"
            gl = has(s "." p ".gl_mapped") ? (m(s "." p ".gl_mapped") > 0 ? "yes" : "no") : \
                 (has(s "." p ".gl_driver_loaded") ? (m(s "." p ".gl_driver_loaded") > 0 ? "yes" : "no") : "-")
            printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", label[p],
                cell(s, p, "first_frame_ms", "%.0f ms"), rss, cell(s, p, "threads", "%d"), gl,
                cell(s, p, "libraries", "%d"), cell(s, p, "idle_cpu_ms_per_s", "%.2f ms/s"),
                cell(s, p, "idle_wakeups_per_s", "%.1f/s"),
                cell(s, p, "motion_cpu_ms_per_s", "%.1f ms/s"), cell(s, p, "motion_fps", "%.1f")
        }
        for (r = 1; r <= runs; r++) {
            if ((s, r, "xwayland", "first_frame_ms") in v && v[s, r, "xwayland", "first_frame_ms"] > 0)
                add(s ".ratio.first", v[s, r, "native", "first_frame_ms"] / v[s, r, "xwayland", "first_frame_ms"])
            add(s ".diff.rss", (v[s, r, "native", "peak_rss_kib"] - v[s, r, "x11_same_size", "peak_rss_kib"]) / 1024)
            add(s ".diff.cpu", v[s, r, "native", "motion_cpu_ms_per_s"] - v[s, r, "x11_same_size", "motion_cpu_ms_per_s"])
            add(s ".decor.rss", (v[s, r, "wl_bare_libdecor", "peak_rss_kib"] - v[s, r, "wl_bare", "peak_rss_kib"]) / 1024)
            add(s ".decor.first", v[s, r, "wl_bare_libdecor", "first_frame_ms"] - v[s, r, "wl_bare", "first_frame_ms"])
        }
        printf "\n| goal at scale %d | figure | target | met |\n|---|---|---|---|\n", s
        printf "| first frame, native / through XWayland | %.2fx | at most 1.2x | %s |\n", m(s ".ratio.first"), verdict(m(s ".ratio.first") <= 1.2)
        printf "| peak RSS, native - X11 at the same device size | %+.1f MB | at most one window buffer, %.1f MB | %s |\n", m(s ".diff.rss"), buffer[s], verdict(m(s ".diff.rss") <= buffer[s])
        printf "| threads at rest, native | %d | at most 3 | %s |\n", m(s ".native.threads"), verdict(m(s ".native.threads") <= 3)
        printf "| GL or EGL mapped, native | %s | none | %s |\n", (m(s ".native.gl_mapped") > 0 ? "yes" : "none"), verdict(m(s ".native.gl_mapped") == 0)
        printf "| CPU at rest, native | %.3f ms/s, %.1f wake-ups/s | zero | %s |\n", m(s ".native.idle_cpu_ms_per_s"), m(s ".native.idle_wakeups_per_s"), verdict(m(s ".native.idle_cpu_ms_per_s") == 0 && m(s ".native.idle_wakeups_per_s") == 0)
        printf "| CPU while the truck glides, native - X11 at the same device size | %+.1f ms/s | at most 0 | %s |\n", m(s ".diff.cpu"), verdict(m(s ".diff.cpu") <= 0)
        printf "| what libdecor adds to the bare wl_shm window | %+.1f MB, %+.0f ms to the first frame | (reported) | |\n\n", m(s ".decor.rss"), m(s ".decor.first")
    }
}
