#!/usr/bin/env bash
# ccache-compile.sh COMPILER ARGS...: the compiler launcher of the scripts' builds. It compiles
# through ccache and, beside each precompiled header it makes, writes the checksum that ccache
# reads in the header's place (pch_external_checksum, see ccache-settings.sh). GCC's .gch differs
# from one build to the next even from the same input, so every file compiled with it would miss
# the cache in a new clone; the checksum is of what the header holds instead: its preprocessed
# text with the macros it defines, and its options without the clone's own paths.
set -euo pipefail
output=""
previous=""
for arg in "$@"; do
  [ "$previous" = "-o" ] && output=$arg
  previous=$arg
done
case "$output" in
  *.gch) ;;
  *) exec ccache "$@" ;;
esac
ccache "$@"
preprocess=()
skip=0
for arg in "$@"; do
  if [ "$skip" -eq 1 ]; then
    skip=0
    continue
  fi
  case "$arg" in
    -o | -MF | -MT | -MQ) skip=1 ;;
    -c | -MD | -MMD) ;;
    *) preprocess+=("$arg") ;;
  esac
done
{
  printf '%s\n' "${preprocess[@]}" | sed "s#${CCACHE_BASEDIR:-$PWD}#.#g"
  "${preprocess[@]}" -E -P -dD
} | sha256sum > "$output.sum"
