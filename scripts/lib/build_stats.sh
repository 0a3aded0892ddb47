# Sourced by the build scripts: times a build and tells what it cost.
#
#   build_stats_begin BUILD_DIR
#   cmake --build BUILD_DIR ...
#   build_stats_end BUILD_DIR LABEL
#
# prints the wall time, the CPU time of every process the build ran (user and
# system, from this shell's waited-for children), the sum of the build steps'
# durations as ninja logged them, and ccache's hits and misses over the build.

_children_cpu_ticks() {
  # Fields 16 and 17 of /proc/PID/stat: the user and system time of children
  # this shell has waited for. The command name (field 2) has no spaces here.
  local stat
  read -r -a stat < "/proc/$$/stat"
  echo $(( stat[15] + stat[16] ))
}

_ccache_counter() {
  ccache --print-stats 2>/dev/null | awk -v key="$1" '$1 == key { print $2; found = 1 } END { if (!found) print 0 }'
}

build_stats_begin() {
  _stats_started=$SECONDS
  _stats_ticks=$(_children_cpu_ticks)
  _stats_log_lines=0
  [ -f "$1/.ninja_log" ] && _stats_log_lines=$(wc -l < "$1/.ninja_log")
  _stats_hits=0
  _stats_misses=0
  if command -v ccache >/dev/null 2>&1; then
    _stats_hits=$(( $(_ccache_counter direct_cache_hit) + $(_ccache_counter preprocessed_cache_hit) ))
    _stats_misses=$(_ccache_counter cache_miss)
  fi
}

build_stats_end() {
  local dir=$1 label=$2
  local wall=$(( SECONDS - _stats_started ))
  local ticks=$(( $(_children_cpu_ticks) - _stats_ticks ))
  local hz
  hz=$(getconf CLK_TCK)
  local steps_ms=0
  if [ -f "$dir/.ninja_log" ]; then
    # Lines after those the log had before: this build's steps ("start end ..." in ms).
    steps_ms=$(tail -n "+$(( _stats_log_lines + 1 ))" "$dir/.ninja_log" | awk '!/^#/ { sum += $2 - $1 } END { print sum + 0 }')
  fi
  local cache="ccache not used"
  if command -v ccache >/dev/null 2>&1; then
    local hits=$(( $(_ccache_counter direct_cache_hit) + $(_ccache_counter preprocessed_cache_hit) - _stats_hits ))
    local misses=$(( $(_ccache_counter cache_miss) - _stats_misses ))
    local calls=$(( hits + misses ))
    if [ "$calls" -gt 0 ]; then
      cache="ccache $hits hits of $calls compilations ($(( 100 * hits / calls )) %)"
    else
      cache="ccache: no compilations"
    fi
  fi
  awk -v label="$label" -v wall="$wall" -v ticks="$ticks" -v hz="$hz" -v steps="$steps_ms" -v cache="$cache" 'BEGIN {
    printf "%s: %d min %02d s wall, %.1f CPU-minutes (user and system), %.1f step-minutes (.ninja_log), %s\n",
           label, wall / 60, wall % 60, ticks / hz / 60, steps / 60000, cache
  }'
}
