#!/usr/bin/env bash
# Checks the dynamic symbols that the sound module and the program define: the module's entry
# alone, and in the program nothing of its own beside the markers the linker puts in every binary.
#   exports_test.sh MODULE PROGRAM
set -euo pipefail
module=$1
program=$2
markers='^(__bss_start|_edata|_end)$'

# Newer binutils name a symbol with its version ("stdout@GLIBC_2.2.5"); the name alone is compared.
defined() {
    nm -D --defined-only "$1" | awk '{sub(/@.*/, "", $NF); print $NF}' | grep -Ev "$markers" |
        sort || true
}

status=0
got=$(defined "$module")
if [ "$got" != "brindal_sound_module" ]; then
    echo "the sound module exports more or other than its entry:"
    echo "$got" | head -40
    status=1
fi
# An unoptimized build keeps inline definitions from the libraries' headers (typeinfo, inline
# variables) that the linker exports so that they merge with the library's own; those are the
# library's, not the program's.
libraries_define() {
    ldd "$program" | awk '/=> \//{print $3}' | while read -r library; do
        nm -D --defined-only "$library" | awk '{sub(/@.*/, "", $NF); print $NF}'
    done | sort -u
}
got=$(comm -23 <(defined "$program") <(libraries_define))
if [ -n "$got" ]; then
    echo "the program exports symbols:"
    echo "$got" | head -40
    status=1
fi
[ $status -eq 0 ] && echo "exports: the module's entry only"
exit $status
