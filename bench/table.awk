# Turns bench/run's raw figures into the table of the issue's goals: medians over the runs,
# ratios and differences taken within each run first. Input lines are "RUN PROGRAM NAME VALUE"
# from the probe and "micro BENCHMARK MICROSECONDS". Variables set by bench/run: runs, large,
# machine, path, renderer, load.

function mb(key) { return m(key) / 1024 }
function min(a, b) { return a < b ? a : b }
function ratio(a, b) { return (b > 0) ? a / b : 0 }
# A figure in microseconds, in the unit that suits it.
function duration(us) {
    if (us >= 1000) return sprintf("%.1f ms", us / 1000)
    if (us >= 10) return sprintf("%.0f us", us)
    return sprintf("%.2f us", us)
}

$1 == "micro" { micro[$2] = $3; next }
{ v[$1, $2, $3] = $4; add($2 "." $3, $4) }

END {
    sizes["pulley"] = "1280 x 720"; sizes["pulley_2560"] = "2560 x 1440"; sizes["pulley_3840"] = "3840 x 2160"
    for (r = 1; r <= runs; r++) {
        # The period pulley paces its frames by: Xvfb tells no refresh rate, and 60 Hz is then assumed.
        hz = v[r, "pulley", "refresh_hz"] + 0
        if (hz <= 0) hz = 60
        add("hz", hz)
        add("ratio.first", ratio(v[r, "pulley", "first_frame_ms"], v[r, "bare_no_gl", "first_frame_ms"]))
        add("ratio.first_cpu", ratio(v[r, "pulley", "first_frame_cpu_ms"], v[r, "bare_no_gl", "first_frame_cpu_ms"]))
        add("ratio.first_gl", ratio(v[r, "pulley", "first_frame_ms"], v[r, "bare_gl", "first_frame_ms"]))
        add("ratio.first_cpu_gl", ratio(v[r, "pulley", "first_frame_cpu_ms"], v[r, "bare_gl", "first_frame_cpu_ms"]))
        add("diff.rss", (v[r, "pulley", "peak_rss_kib"] - v[r, "bare_no_gl", "peak_rss_kib"]) / 1024)
        add("diff.rss_gl", (v[r, "pulley", "peak_rss_kib"] - v[r, "bare_gl", "peak_rss_kib"]) / 1024)
        for (s in sizes) {
            if (!((r, s, "truck_steps_per_s") in v)) continue
            # One position per step, but no more than one per refresh.
            due = min(v[r, s, "truck_steps_per_s"], hz)
            add(s ".due", due)
            add(s ".shown_ratio", ratio(v[r, s, "truck_positions_per_s"], due))
            starts++
            complete = v[r, s, "first_frame_complete"]
            if (complete == 1) complete_starts++
            if (complete == -1) unknown_starts++
            if (v[r, s, "gl_driver_loaded"] == 1) gl_runs++
        }
    }
    period = 1000 / m("hz")
    hz_note = (m("pulley.refresh_hz") > 0) ? "" : " (the server tells no rate: pulley assumes 60 Hz)"
    screens = "1600x900 for 1280 x 720 windows, 2600x1500 for 2560 x 1440"
    if (large) screens = screens ", 3900x2200 for 3840 x 2160"

    printf "Measured %s.\n", machine
    printf "pulley's path: %s; a GL driver was loaded in pulley in %d of %d measurements (the bare GL window: SDL renderer %s).\n", \
        path, gl_runs, starts, renderer
    printf "Xvfb screens %s; refresh period %.1f ms%s; %d runs, medians; ratios taken within each run; %s.\n\n", \
        screens, period, hz_note, runs, load

    print "| goal | figure | pulley | reference | ratio or difference | target | met |"
    print "|---|---|---|---|---|---|---|"
    r_first = m("ratio.first"); r_fcpu = m("ratio.first_cpu")
    printf "| 1 | time to the finished first frame | %.0f ms | %.0f ms bare no-GL window; %.0f ms bare GL window | %.2f; %.2f against GL | at most 1.15 against no-GL | %s |\n", \
        m("pulley.first_frame_ms"), m("bare_no_gl.first_frame_ms"), m("bare_gl.first_frame_ms"), \
        r_first, m("ratio.first_gl"), verdict(r_first <= 1.15)
    printf "| 1 | CPU until the first frame | %.0f ms | %.0f ms bare no-GL window; %.0f ms bare GL window | %.2f; %.2f against GL | at most 1.25 against no-GL | %s |\n", \
        m("pulley.first_frame_cpu_ms"), m("bare_no_gl.first_frame_cpu_ms"), m("bare_gl.first_frame_cpu_ms"), \
        r_fcpu, m("ratio.first_cpu_gl"), verdict(r_fcpu <= 1.25)
    d_rss = m("diff.rss")
    printf "| 2 | peak resident memory | %.1f MB | %.1f MB bare no-GL window; %.1f MB bare GL window | %+.1f MB; %+.1f MB against GL | at most +6 MB against no-GL | %s |\n", \
        mb("pulley.peak_rss_kib"), mb("bare_no_gl.peak_rss_kib"), mb("bare_gl.peak_rss_kib"), \
        d_rss, m("diff.rss_gl"), verdict(d_rss <= 6)
    limit["pulley"] = 25; limit["pulley_2560"] = 60
    split("pulley pulley_2560", goal3, " ")
    for (i = 1; i <= 2; i++) {
        s = goal3[i]
        printf "| 3 | CPU per second during the motion, %s | %.1f ms/s | - | - | at most %d ms/s | %s |\n", \
            sizes[s], m(s ".motion_cpu_ms_per_s"), limit[s], verdict(m(s ".motion_cpu_ms_per_s") <= limit[s])
    }
    for (i = 1; i <= 2; i++) {
        s = goal3[i]
        printf "| 3 | truck positions shown per second, %s | %.1f | %.1f due (%.1f steps/s, at most one a refresh) | %.3f | at least 0.98 of due: none skipped | %s |\n", \
            sizes[s], m(s ".truck_positions_per_s"), m(s ".due"), m(s ".truck_steps_per_s"), \
            m(s ".shown_ratio"), verdict(m(s ".shown_ratio") >= 0.98)
    }
    for (i = 1; i <= 2; i++) {
        s = goal3[i]
        printf "| 3 | latest truck position on screen, %s | %.1f ms after due | - | - | within a refresh period (%.1f ms) | %s |\n", \
            sizes[s], m(s ".truck_latest_ms"), period, verdict(m(s ".truck_latest_ms") <= period)
    }
    printf "| 4 | resize drawn, 2560 x 1440 to 2400 x 1350 | %.1f ms | - | - | within a refresh period (%.1f ms) | %s |\n", \
        m("pulley_2560.resize_2_ms"), period, verdict(m("pulley_2560.resize_2_ms") <= period)
    printf "| 4 | resize drawn, 2400 x 1350 to 2560 x 1440 | %.1f ms | - | - | within a refresh period (%.1f ms) | %s |\n", \
        m("pulley_2560.resize_3_ms"), period, verdict(m("pulley_2560.resize_3_ms") <= period)
    idle_ok = (m("pulley.idle_cpu_ms_per_s") < 0.005 && m("pulley.idle_wakeups_per_s") == 0 && m("pulley.idle_frames") == 0)
    printf "| 5 | while idle, from 1 s after the first frame | %.2f ms/s, %.1f wake-ups/s, %d frames | %.2f ms/s, %.1f wake-ups/s bare no-GL window | - | zero | %s |\n", \
        m("pulley.idle_cpu_ms_per_s"), m("pulley.idle_wakeups_per_s"), m("pulley.idle_frames"), \
        m("bare_no_gl.idle_cpu_ms_per_s"), m("bare_no_gl.idle_wakeups_per_s"), verdict(idle_ok)
    # Not known: the program drew again before the probe could hold the server, each time over
    # the whole window, and what it showed last was finished.
    incomplete = starts - complete_starts - unknown_starts
    first_met = incomplete ? verdict(0) : unknown_starts ? "not known" : verdict(1)
    unknown_note = unknown_starts ? sprintf("; in %d more drawn over before the probe could look", unknown_starts) : ""
    printf "| 5 | first drawing on the screen shows the finished page | in %d of %d starts%s | - | - | every start | %s |\n", \
        complete_starts, starts, unknown_note, first_met

    printf "\nAlso measured:\n\n"
    printf "- resize from 1280 x 720 to 2560 x 1440 drawn in %.1f ms (CPU %.1f ms); the goal's two resizes took %.1f and %.1f ms of CPU\n", \
        m("pulley_2560.resize_1_ms"), m("pulley_2560.resize_1_cpu_ms"), \
        m("pulley_2560.resize_2_cpu_ms"), m("pulley_2560.resize_3_cpu_ms")
    for (i = 1; i <= 2; i++) {
        s = goal3[i]
        printf "- during the motion at %s: %.1f frames/s (%.1f drawing operations/s), X server CPU %.1f ms/s\n", \
            sizes[s], m(s ".motion_fps"), m(s ".motion_drawings_per_s"), m(s ".server_cpu_ms_per_s")
    }
    printf "- peak resident memory at 2560 x 1440: %.1f MB; resident at the end, own memory + file pages: pulley %.1f + %.1f MB at 1280 x 720, %.1f + %.1f MB at 2560 x 1440; bare no-GL window %.1f + %.1f MB\n", \
        mb("pulley_2560.peak_rss_kib"), mb("pulley.anon_rss_kib"), mb("pulley.file_rss_kib"), \
        mb("pulley_2560.anon_rss_kib"), mb("pulley_2560.file_rss_kib"), \
        mb("bare_no_gl.anon_rss_kib"), mb("bare_no_gl.file_rss_kib")
    printf "- idle frames drawn: pulley %d, bare no-GL window %d, bare GL window %d\n", \
        m("pulley.idle_frames"), m("bare_no_gl.idle_frames"), m("bare_gl.idle_frames")
    if (large) {
        s = "pulley_3840"
        printf "- at 3840 x 2160: motion CPU %.1f ms/s, %.1f truck positions/s of %.1f due, latest %.1f ms after due, %.1f frames/s, X server CPU %.1f ms/s; resizes drawn in %.1f ms (jump from 1280 x 720), %.1f and %.1f ms; peak resident memory %.1f MB\n", \
            m(s ".motion_cpu_ms_per_s"), m(s ".truck_positions_per_s"), m(s ".due"), m(s ".truck_latest_ms"), \
            m(s ".motion_fps"), m(s ".server_cpu_ms_per_s"), m(s ".resize_1_ms"), m(s ".resize_2_ms"), \
            m(s ".resize_3_ms"), mb(s ".peak_rss_kib")
    }

    printf "\n| microbenchmark (Google Benchmark, median of 5) | time | bears on |\n|---|---|---|\n"
    printf "| decode desk.png / desk@2x.png | %s / %s | start-up (1), the jump to 2560 x 1440 |\n", \
        duration(micro["BM_DecodeDesk/1"]), duration(micro["BM_DecodeDesk/2"])
    printf "| scale the desk from desk@2x.png to 1680 x 945 | %s | resize (4) |\n", duration(micro["BM_ResampleDeskFrom2x"])
    printf "| resize between 2560 x 1440 and 2400 x 1350: pictures scaled, page painted | %s | resize (4) |\n", \
        duration(micro["BM_ResizeFrom2560"])
    printf "| full repaint, 1280 x 720 / 2560 x 1440 | %s / %s | first frame (1), expose |\n", \
        duration(micro["BM_FullRepaint/1280/720"]), duration(micro["BM_FullRepaint/2560/1440"])
    printf "| one truck step's damage painted, 1280 x 720 / 2560 x 1440 | %s / %s | motion CPU (3) |\n", \
        duration(micro["BM_TruckStep/1280/720"]), duration(micro["BM_TruckStep/2560/1440"])
    printf "| headless frame step during motion / at rest / after a tap | %s / %s / %s | motion CPU (3) |\n", \
        duration(micro["BM_FrameDuringMotion"]), duration(micro["BM_FrameAtRest"]), duration(micro["BM_FrameAfterTap"])
    printf "| easing solve | %s | motion CPU (3) |\n", duration(micro["BM_FastOutSlowIn"])
    printf "| colour scheme generation, at run time (the program has it from compiling) | %s | - |\n", duration(micro["BM_LightScheme"])
}
