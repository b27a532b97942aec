# The figures both bench tables are made of: each key's values over the runs, and their median.
# Loaded before a table's own script (awk -f bench/medians.awk -f bench/table.awk).

function median(list,    n, i, j, t, a) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) {
        t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
    }
    if (n == 0) return 0
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function add(key, value) { values[key] = values[key] " " value }
function m(key) { return median(values[key]) }
function verdict(ok) { return ok ? "yes" : "**no**" }
