#!/usr/bin/env bash
# Peak memory of each scenario of the large-list benchmark, each in a process of its own:
# the peak resident set from the moment the scenario's input is ready (the records in memory,
# or the database file) to its end, per row, and the whole process's peak.
# Usage: bench/perf/peak-memory.sh [rows] [build-dir]     (default 1000000, build)
set -euo pipefail
rows="${1:-1000000}"
bin="${2:-build}/bin/zt_perf_bench"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
printf '%-22s %10s %14s %16s\n' scenario rows peak_MB bytes_per_row
for s in fill.memory widget.paint widget sorts sqlite.forward_only sqlite.static \
         peer.standarditem peer.treewidget peer.sqlquerymodel limit.step; do
  line="$("$bin" --only "$s" --rows "$rows" 2>/dev/null | grep '^scenario=')"
  peak_kb="$(sed -E 's/.* peak_kb=([0-9]+).*/\1/' <<<"$line")"
  per_row="$(sed -E 's/.* peak_bytes_per_row=([-0-9]+).*/\1/' <<<"$line")"
  printf '%-22s %10s %14.1f %16s\n' "$s" "$rows" "$(awk "BEGIN{print $peak_kb / 1024}")" "$per_row"
done
