#!/usr/bin/env python3
"""Prints the closing table of make bench and its SUMMARY line from the JSON
output of benchmarks/bench_data (--benchmark_out=FILE --benchmark_out_format=json);
--with-1m as given to bench_data adds the rows of 1,000,000 contacts.

Each benchmark records its figures as counters; the search and the keystroke
benchmarks run once per repetition, so their samples are the repetitions'
times. Figures the run did not measure are left out of the table and read
"na" in the SUMMARY line."""

import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def base_name(run_name):
    """The benchmark's own name, without what Google Benchmark appends."""
    parts = [p for p in run_name.split("/") if ":" not in p and p not in ("manual_time", "real_time")]
    return "/".join(parts)


class Results:
    def __init__(self, document):
        self.runs = {}
        self.labels = []  # (contacts, label, text) of the searches, in run order
        for run in document.get("benchmarks", []):
            if run.get("run_type") == "aggregate":
                continue
            name = base_name(run["run_name"])
            self.runs.setdefault(name, []).append(run)
            parts = name.split("/")
            if parts[0] in ("Search", "SearchKeystroke", "SharedSearch", "SharedSearchKeystroke") and len(parts) == 3:
                entry = (int(parts[1]), parts[2], run.get("label", ""))
                if all(e[:2] != entry[:2] for e in self.labels):
                    self.labels.append(entry)

    def times(self, name):
        """The times of the repetitions that finished, in ms."""
        return [r["real_time"] * TO_MS[r.get("time_unit", "ns")] for r in self.runs.get(name, [])
                if not r.get("error_occurred")]

    def samples(self, name, counter):
        return [r[counter] for r in self.runs.get(name, []) if counter in r]

    def figure(self, name, counter):
        """The counter of the benchmark's last run, or -1."""
        values = self.samples(name, counter)
        return values[-1] if values else -1


def percentile(values, share):
    """The value at the nearest rank, as bench_support.cpp's percentile()."""
    if not values:
        return 0
    values = sorted(values)
    return values[min(len(values) - 1, int(share * (len(values) - 1) + 0.5))]


def mean(values):
    return sum(values) / len(values) if values else 0


def value(v, fmt="%.2f"):
    return "na" if v < 0 else fmt % v


def print_table(res, sizes):
    out = []
    fig = {}

    out.append("\nContact search: from the text to its first screenful (up to 256 rows in list order) in the search "
               "itself and on screen (key press in the main window to the list repainted), against the search "
               "statement in sqlite3 on the same file; ratio = sqlite3 / on-screen p95")
    out.append("%-9s %-18s %8s %9s %9s %10s %10s %11s %11s %8s  %s" % (
        "contacts", "search", "rows", "mean ms", "p95 ms", "screen p95", "whole ms", "screen whole", "sqlite3 ms",
        "ratio", "text"))
    for contacts in sizes:
        every = []
        on_screen = []
        worst = -1
        for size, label, text in res.labels:
            if size != contacts:
                continue
            search = "Search/%d/%s" % (contacts, label)
            typing = "SearchKeystroke/%d/%s" % (contacts, label)
            firsts = res.times(search)
            screen = res.times(typing)
            if not firsts and not screen:
                continue
            if text:
                every += firsts
                on_screen += screen
            p95 = percentile(firsts, 0.95) if firsts else -1
            screen_p95 = percentile(screen, 0.95) if screen else -1
            sqlite3 = res.figure("Search-sqlite3/%d/%s" % (contacts, label), "mean_ms")
            ratio = sqlite3 / screen_p95 if sqlite3 > 0 and screen_p95 > 0 else -1
            rows = res.figure(search, "rows") if firsts else res.figure(typing, "rows")
            out.append("%-9d %-18s %8.0f %9s %9s %10s %10s %11s %11s %8s  %s" % (
                contacts, label, rows, value(mean(firsts) if firsts else -1, "%.3f"), value(p95, "%.3f"),
                value(screen_p95, "%.3f"), value(mean(res.samples(search, "whole_ms")) if firsts else -1),
                value(mean(res.samples(typing, "whole_ms")) if screen else -1), value(sqlite3),
                value(ratio, "%.0fx"), text))
            if ratio > 0 and (worst < 0 or ratio < worst):
                worst = ratio
        fig[("search-ratio-worst", contacts)] = worst
        fig[("search-p95", contacts)] = percentile(on_screen, 0.95) if on_screen else -1
        out.append("%-9d %-18s %8s %9s %9s %10s %10s %11s %11s %8s  (typed texts; worst ratio)" % (
            contacts, "all texts", "", "", value(percentile(every, 0.95) if every else -1, "%.3f"),
            value(fig[("search-p95", contacts)], "%.3f"), "", "", "", value(worst, "%.0fx")))

    def timed_row(width, contacts, what, name, prefix=""):
        m = res.figure(name, prefix + "mean_ms")
        if name in res.runs and m != -1:
            out.append("%-9d %-*s %9.2f ms %9.2f ms" % (contacts, width, what, m, res.figure(name, prefix + "p95_ms")))

    out.append("\nMain window (real widgets, offscreen)")
    out.append("%-9s %-52s %12s %12s" % ("contacts", "what", "mean", "p95"))
    for contacts in sizes:
        program = "OpenProgram/%d" % contacts
        window = "OpenMainWindow/%d" % contacts
        saves = "SaveInWindow/%d" % contacts
        timed_row(52, contacts, "start to the window painted (own process)", program, "appeared_")
        timed_row(52, contacts, "start to the first screenful painted (own process)", program, "usable_")
        timed_row(52, contacts, "open, phone book already open, to first screenful", window)
        timed_row(52, contacts, "  of which after the window was painted", window, "after_appearing_")
        timed_row(52, contacts, "save new contact in a category + list reload", saves, "new_")
        timed_row(52, contacts, "save edited contact in the full list + reload", saves, "edited_")
        timed_row(52, contacts, "delete contact in the full list + reload", saves, "delete_")
        fig[("window-save-p95", contacts)] = res.figure(saves, "all_p95_ms")
        fig[("open", contacts)] = res.figure(program, "usable_mean_ms")
    idle_shown = res.figure("IdleCpu", "shown_pct")
    if idle_shown >= 0:
        out.append("idle, window shown with the banner scrolling: %.2f %% of one core; hidden: %.2f %%" % (
            idle_shown, res.figure("IdleCpu", "hidden_pct")))

    print_export(res, sizes, fig, out)
    print_backup(res, sizes, fig, out)
    print_duplicates(res, sizes, fig, out)

    out.append("\nChanges in the data store (list reload: its first screenful from the search) and memory")
    out.append("%-9s %-44s %12s %12s" % ("contacts", "what", "mean", "p95"))
    for contacts in sizes:
        def single(what, name, counter, unit):
            v = res.figure(name, counter)
            if v >= 0:
                out.append("%-9d %-44s %9.2f %s" % (contacts, what, v, unit))

        load = "ReadIntoMemory/%d" % contacts
        resident = "ResidentSize/%d" % contacts
        single("full list, first screenful from the database", load, "first_screenful_ms", "ms")
        single("every contact's texts read into memory", load, "read_ms", "ms")
        for what, name in (("save new contact", "SaveNew"), ("save edited contact", "SaveEdited"),
                           ("delete contact", "Delete"), ("undo of a delete", "UndoDelete")):
            timed_row(44, contacts, what + " + list reload", "%s/%d" % (name, contacts))
            timed_row(44, contacts, "  of which the statements", "%s/%d" % (name, contacts), "statements_")
        fig[("delete-p95", contacts)] = res.figure("Delete/%d" % contacts, "p95_ms")
        fig[("undo-p95", contacts)] = res.figure("UndoDelete/%d" % contacts, "p95_ms")
        single("database file", resident, "file_mb", "MB")
        single("resident size, every contact read into memory", resident, "loaded_mb", "MB")
        single("resident size, with the full list shown", resident, "before_mb", "MB")
        single("resident size after the first 1,000 searches", resident, "after_1000_mb", "MB")
        single("resident size after all the searches below", resident, "after_mb", "MB")
        single("searches typed one after another", resident, "searches", "")
        after_first = res.figure(resident, "after_1000_mb")
        if after_first > 0:
            fig[("rss-growth", contacts)] = res.figure(resident, "after_mb") - after_first
            out.append("%-9d %-44s %9.2f MB" % (contacts, "growth, first 1,000 searches to the last",
                                                fig[("rss-growth", contacts)]))
        after = res.figure(resident, "after_mb")
        file_mb = res.figure(resident, "file_mb")
        if after > 0 and file_mb > 0:
            fig[("resident-ratio", contacts)] = after / file_mb

    def added(name):
        m = res.figure(name, "mean_ms")
        return (m, res.figure(name, "p95_ms")) if m != -1 else (0, 0)

    journal = added("AddContact/journal-delete-sync-full")
    wal = added("AddContact/journal-wal-sync-normal")
    out.append("\nOne contact added per statement, 10000 contacts: %.3f ms mean, %.3f ms p95 as shipped "
               "(rollback journal, full sync); %.3f ms mean, %.3f ms p95 in write-ahead logging with normal sync" % (
                   journal + wal))

    print_start(res, sizes, fig, out)
    print_stalls(res, sizes, fig, out)
    print_shared(res, sizes, fig, out)

    def f(name, contacts=None):
        return fig.get((name, contacts), -1)

    out.append("\nSUMMARY search_p95_100k_ms=%s search_p95_1m_ms=%s search_ratio_1m=%s open_1m_ms=%s "
               "save_1m_ms=%s export_ratio_1m=%s rss_ratio_1m=%s idle_cpu_pct=%s" % (
                   value(f("search-p95", 100000), "%.3f"), value(f("search-p95", 1000000), "%.3f"),
                   value(f("search-ratio-worst", 1000000), "%.0f"), value(f("open", 1000000), "%.1f"),
                   value(f("window-save-p95", 1000000)), value(f("export-ratio", 1000000)),
                   value(f("resident-ratio", 1000000)), value(idle_shown))
               + " shared_search_p95_1m_ms=%s shared_open_1m_ms=%s shared_propagation_p95_ms=%s" % (
                   value(f("shared-search-p95", 1000000), "%.3f"), value(f("shared-open", 1000000), "%.1f"),
                   value(f("shared-propagation-p95"), "%.3f"))
               + " export_ratio_100k=%s ui_stall_max_1m_ms=%s search_ready_1m_ms=%s cold_open_1m_ms=%s "
                 "rss_growth_1m_mb=%s" % (
                   value(f("export-ratio", 100000)), value(f("ui-stall-max", 1000000), "%.1f"),
                   value(f("search-ready", 1000000), "%.0f"), value(f("cold-open", 1000000), "%.0f"),
                   value(f("rss-growth", 1000000), "%.2f"))
               + " backup_ratio_1m=%s" % value(f("backup-ratio", 1000000))
               + " delete_p95_1m_ms=%s undo_p95_1m_ms=%s" % (
                   value(f("delete-p95", 1000000)), value(f("undo-p95", 1000000)))
               + " dupes_100k_ms=%s dupes_1m_ms=%s" % (
                   value(f("dupes", 100000), "%.0f"), value(f("dupes", 1000000), "%.0f"))
               + " nocache_open_1m_ms=%s nocache_ready_1m_ms=%s" % (
                   value(f("nocache-open", 1000000), "%.0f"), value(f("nocache-ready", 1000000), "%.0f")))
    print("\n".join(out))


def print_export(res, sizes, fig, out):
    """The export of every contact against sqlite3 -csv, with the CPU of all our threads."""
    out.append("\nExport of every contact against sqlite3 -csv of the same rows (ratio <= 1.00: no slower)")
    out.append("%-9s %12s %12s %12s %12s %8s" % ("contacts", "file MB", "ours ms", "ours CPU ms", "sqlite3 ms",
                                                 "ratio"))
    for contacts in sizes:
        ours = res.figure("Export/%d" % contacts, "mean_ms")
        theirs = res.figure("Export-sqlite3/%d" % contacts, "mean_ms")
        if ours == -1 or theirs == -1:
            continue
        fig[("export-ratio", contacts)] = ours / theirs
        out.append("%-9d %12.1f %12.1f %12s %12.1f %8.2f" % (
            contacts, res.figure("Export/%d" % contacts, "file_mb"), ours,
            value(res.figure("Export/%d" % contacts, "cpu_ms"), "%.1f"), theirs, ours / theirs))


def print_backup(res, sizes, fig, out):
    """A checked backup of the phone book against sqlite3's own .backup of the same file."""
    out.append("\nBackup of the phone book against sqlite3 .backup (ratio <= 1.20)")
    out.append("%-9s %12s %12s %8s" % ("contacts", "ours ms", "sqlite3 ms", "ratio"))
    for contacts in sizes:
        ours = res.figure("Backup/%d" % contacts, "mean_ms")
        theirs = res.figure("Backup-sqlite3/%d" % contacts, "mean_ms")
        if ours == -1 or theirs == -1:
            continue
        fig[("backup-ratio", contacts)] = ours / theirs
        out.append("%-9d %12.1f %12.1f %8.2f" % (contacts, ours, theirs, ours / theirs))


def print_duplicates(res, sizes, fig, out):
    """Finding the duplicates of the whole phone book, as the window's job does (goal: 1,000,000 within 5 s); the
    CPU of both threads, which other work on the machine does not stretch as it does the time."""
    out.append("\nDuplicates found in the whole phone book (two cores)")
    out.append("%-9s %12s %12s %12s %14s %12s" % ("contacts", "mean ms", "p95 ms", "CPU ms", "strong groups",
                                                   "weak groups"))
    for contacts in sizes:
        name = "Duplicates/%d" % contacts
        m = res.figure(name, "mean_ms")
        if m == -1:
            continue
        fig[("dupes", contacts)] = m
        out.append("%-9d %12.0f %12.0f %12.0f %14.0f %12.0f" % (
            contacts, m, res.figure(name, "p95_ms"), res.figure(name, "cpu_ms"), res.figure(name, "strong_groups"),
            res.figure(name, "weak_groups")))


def print_start(res, sizes, fig, out):
    """The program's start in a process of its own on a phone-book file, without the search's cache file (the texts
    read from the database) and with the cache the previous start wrote; warm (the file in the page cache) and cold
    (the page cache emptied before each start)."""
    started = [c for c in sizes if "SearchReady/%d" % c in res.runs or "ColdOpen/%d" % c in res.runs]
    if not started:
        return
    out.append("\nStart of the program (own process) on a phone-book file, without the search's cache file and with "
               "it; cold: the page cache emptied before each start")
    out.append("%-9s %-52s %12s %12s" % ("contacts", "what", "no cache", "cache"))
    for contacts in started:
        def pair(what, name, counter):
            uncached = res.figure(name, counter % "nocache")
            cached = res.figure(name, counter % "cache")
            if uncached >= 0 or cached >= 0:
                out.append("%-9d %-52s %9s ms %9s ms" % (contacts, what, value(uncached), value(cached)))

        ready = "SearchReady/%d" % contacts
        cold = "ColdOpen/%d" % contacts
        pair("start to the first screenful painted", ready, "usable_%s_mean_ms")
        pair("start to the search ready (every contact in memory)", ready, "ready_%s_mean_ms")
        pair("  p95", ready, "ready_%s_p95_ms")
        pair("  CPU time of the process up to then (every thread)", ready, "ready_cpu_%s_mean_ms")
        if res.figure(cold, "skipped") == 1:
            out.append("%-9d cold start skipped: the page cache could not be dropped (needs root)" % contacts)
        else:
            pair("cold: start to the first screenful painted", cold, "usable_%s_mean_ms")
            pair("cold: start to the search ready", cold, "ready_%s_mean_ms")
        fig[("search-ready", contacts)] = res.figure(ready, "ready_cache_mean_ms")
        fig[("cold-open", contacts)] = res.figure(cold, "usable_cache_mean_ms")
        fig[("nocache-open", contacts)] = res.figure(ready, "usable_nocache_mean_ms")
        fig[("nocache-ready", contacts)] = res.figure(ready, "ready_nocache_mean_ms")


def print_stalls(res, sizes, fig, out):
    """The window's thread while a text is typed: its heartbeat from the key press to the whole result shown."""
    if not any(res.samples("SearchKeystroke/%d/%s" % (size, label), "stall_max_ms")
               for size, label, _ in res.labels if size in sizes):
        return
    out.append("\nThe main window's thread while typing, from the key press to the whole result in the list and "
               "repainted, by a 1 ms heartbeat on that thread: stall = a gap between two ticks beyond the interval, "
               "with the time the thread waited for a core other programs held (the SUMMARY's ui_stall_max); cpu = "
               "the thread's CPU time between two ticks, its own work. Longest over the repetitions, and the worst "
               "repetition's 99th percentile")
    counters = ("stall_max_ms", "stall_p99_ms", "busy_max_ms", "busy_p99_ms")
    out.append("%-9s %-18s %8s %10s %10s %10s %10s %10s  %s" % (
        "contacts", "search", "rows", "stall max", "stall p99", "cpu max", "cpu p99", "whole ms", "text"))
    for contacts in sizes:
        worst = {counter: [] for counter in counters}
        for size, label, text in res.labels:
            name = "SearchKeystroke/%d/%s" % (contacts, label)
            if size != contacts or not res.samples(name, "stall_max_ms"):
                continue
            row = [max(res.samples(name, counter) or [-1]) for counter in counters]
            for counter, v in zip(counters, row):
                worst[counter].append(v)
            out.append("%-9d %-18s %8.0f %10s %10s %10s %10s %10.2f  %s" % (
                contacts, label, res.figure(name, "rows"), *[value(v) for v in row],
                mean(res.samples(name, "whole_ms")), text))
        if worst["stall_max_ms"]:
            fig[("ui-stall-max", contacts)] = max(worst["stall_max_ms"])
            out.append("%-9d %-18s %8s %10s %10s %10s %10s %10s  (every text)" % (
                contacts, "all texts", "", *[value(max(worst[c])) for c in counters], ""))


def print_shared(res, sizes, fig, out):
    """The phone book shared on the private PostgreSQL server, beside the file of the same contacts."""
    shared_sizes = [c for c in sizes if "SharedLoad/%d" % c in res.runs]
    if not shared_sizes:
        return
    out.append("\nShared phone book: the same contacts on a private PostgreSQL server of this machine (Unix socket, "
               "fsync off), beside the file; search from the text to its first screenful")
    out.append("%-9s %-18s %8s %12s %12s %12s  %s" % (
        "contacts", "search", "rows", "shared p95", "screen p95", "file screen", "text"))
    for contacts in shared_sizes:
        on_screen = []
        for size, label, text in res.labels:
            search = "SharedSearch/%d/%s" % (contacts, label)
            typing = "SharedSearchKeystroke/%d/%s" % (contacts, label)
            if size != contacts or (search not in res.runs and typing not in res.runs):
                continue
            firsts = res.times(search)
            screen = res.times(typing)
            if text:
                on_screen += screen
            rows = res.figure(search, "rows") if firsts else res.figure(typing, "rows")
            local = res.times("SearchKeystroke/%d/%s" % (contacts, label))
            out.append("%-9d %-18s %8.0f %12s %12s %12s  %s" % (
                contacts, label, rows, value(percentile(firsts, 0.95) if firsts else -1, "%.3f"),
                value(percentile(screen, 0.95) if screen else -1, "%.3f"),
                value(percentile(local, 0.95) if local else -1, "%.3f"), text))
        fig[("shared-search-p95", contacts)] = percentile(on_screen, 0.95) if on_screen else -1
        out.append("%-9d %-18s %8s %12s %12s %12s  (typed texts)" % (
            contacts, "all texts", "", "", value(fig[("shared-search-p95", contacts)], "%.3f"),
            value(fig.get(("search-p95", contacts), -1), "%.3f")))

    out.append("\n%-9s %-52s %12s %12s" % ("contacts", "what", "shared", "file"))
    for contacts in shared_sizes:
        def pair(what, shared, local, unit="ms"):
            """A row of the shared figure and the file's (None: the file has none)."""
            if shared >= 0:
                out.append(("%-9d %-52s %9.2f %s %9s %s" % (
                    contacts, what, shared, unit, "" if local is None else value(local),
                    unit if local is not None and local >= 0 else "")).rstrip())

        load = "SharedReadIntoMemory/%d" % contacts
        local_load = "ReadIntoMemory/%d" % contacts
        program = "SharedOpenProgram/%d" % contacts
        local_program = "OpenProgram/%d" % contacts
        pair("loaded into the server by COPY", res.figure("SharedLoad/%d" % contacts, "load_s"), None, "s")
        pair("full list, first screenful from the database", res.figure(load, "first_screenful_ms"),
             res.figure(local_load, "first_screenful_ms"))
        pair("every contact's texts read into memory", res.figure(load, "read_ms"), res.figure(local_load, "read_ms"))
        pair("  the search's reader alone, in its steps", res.figure(load, "reader_ms"),
             res.figure(load, "file_reader_ms"))
        pair("start to the window painted (own process)", res.figure(program, "appeared_mean_ms"),
             res.figure(local_program, "appeared_mean_ms"))
        pair("start to the first screenful painted (own process)", res.figure(program, "usable_mean_ms"),
             res.figure(local_program, "usable_mean_ms"))
        fig[("shared-open", contacts)] = res.figure(program, "usable_mean_ms")

    out.append("\nA save at one desk seen at another desk, a process of its own that listens (mean / p95)")
    out.append("%-9s %-20s %-20s %-20s" % ("contacts", "save", "heard there", "found by its search"))
    for contacts in shared_sizes:
        name = "SharedPropagation/%d" % contacts
        if res.figure(name, "seen_p95_ms") < 0:
            continue
        out.append("%-9d %-20s %-20s %-20s" % (contacts, *[
            "%.3f / %.3f ms" % (res.figure(name, what + "_mean_ms"), res.figure(name, what + "_p95_ms"))
            for what in ("save", "heard", "seen")]))
        # The largest phone book measured gives the SUMMARY's figure.
        fig[("shared-propagation-p95", None)] = res.figure(name, "seen_p95_ms")

    out.append("\nTwenty desks adding and renaming contacts at once, each its own process and connection; then every "
               "acknowledged change checked on the server")
    out.append("%-9s %7s %9s %8s %8s %8s %16s %8s %10s %10s" % (
        "contacts", "seconds", "changes/s", "adds", "edits", "refused", "save mean / p95", "missing",
        "duplicate", "contested"))
    for contacts in shared_sizes:
        name = "SharedDesks/%d" % contacts
        if res.figure(name, "changes_per_s") < 0:
            continue
        out.append("%-9d %7.0f %9.1f %8.0f %8.0f %8.0f %16s %8.0f %10.0f %10s" % (
            contacts, res.figure(name, "seconds"), res.figure(name, "changes_per_s"), res.figure(name, "adds"),
            res.figure(name, "edits"), res.figure(name, "refused"),
            "%.1f / %.1f ms" % (res.figure(name, "save_mean_ms"), res.figure(name, "save_p95_ms")),
            res.figure(name, "missing") + res.figure(name, "failed"), res.figure(name, "duplicate_names"),
            "%.0f, %.0f twice" % (res.figure(name, "contested_names"), res.figure(name, "contested_twice"))))


def main():
    arguments = sys.argv[1:]
    if len(arguments) not in (1, 2) or arguments[1:] not in ([], ["--with-1m"]):
        sys.exit("usage: bench_table.py <bench_data JSON output> [--with-1m]")
    with open(arguments[0], encoding="utf-8") as file:
        res = Results(json.load(file))
    print_table(res, [10000, 100000, 1000000] if "--with-1m" in arguments else [10000, 100000])


if __name__ == "__main__":
    main()
