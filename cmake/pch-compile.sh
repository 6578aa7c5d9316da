#!/bin/sh
# The compiler launcher of the precompiled headers' own targets (cmake/MorvanePch.cmake).
#   sh pch-compile.sh <source folder> <command...>
# Runs the command; when it writes a precompiled header (-o *.gch or *.pch), also writes
# <header>.sum beside it: a checksum of what the header is made from (the command line with the
# source folder taken out, and the name and content of every file the compiler read, from its
# dependency file). The compiler cache hashes that small file instead of the large header
# (pch_external_checksum), and the sum is the same in every clone of the same commit, so sources
# built with the header hit the cache in a fresh clone too.
set -eu
src="$1"
shift
out=""
depfile=""
prev=""
for arg in "$@"; do
    case "$prev" in
        -o) out="$arg" ;;
        -MF) depfile="$arg" ;;
    esac
    prev="$arg"
done
case "$out" in
    *.gch|*.pch) ;;
    *) exec "$@" ;;
esac

rm -f "$out.sum"
"$@"
if [ -z "$depfile" ] || [ ! -f "$depfile" ]; then
    exit 0
fi
inputs="$out.inputs"
sed -e 's/^[^:]*:[[:space:]]*//' -e 's/\\$//' "$depfile" | tr -s ' \t' '\n\n' | sed '/^$/d' > "$inputs"
{
    printf '%s\n' "$@" | sed "s|$src|@|g"
    sed "s|$src|@|g" "$inputs"
    tr '\n' '\0' < "$inputs" | xargs -0 cat
} | md5sum | cut -d' ' -f1 > "$out.sum.new"
rm -f "$inputs"
mv "$out.sum.new" "$out.sum"
