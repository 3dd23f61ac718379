#!/usr/bin/env bash
# Checks the dynamic symbols that the sound module and the program define: the module's entry
# alone, and in the program nothing of its own. Besides the markers the linker puts in every
# binary, an unoptimised program may carry objects that the standard library's and Qt's headers
# declare visible and every user instantiates (std::piecewise_construct, the type information
# of a Qt class); they are the libraries' own, so the program's check leaves them out.
#   exports_test.sh MODULE PROGRAM
set -euo pipefail
module=$1
program=$2
markers='^(__bss_start|_edata|_end)$'

defined() { nm -D --defined-only "$1" | awk '{print $NF}' | grep -Ev "$markers" | sort || true; }
libraries_own='^(std::|(typeinfo|typeinfo name|vtable) for Q[A-Za-z]*$)'

status=0
got=$(defined "$module")
if [ "$got" != "brindal_sound_module" ]; then
    echo "the sound module exports more or other than its entry:"
    echo "$got" | head -40
    status=1
fi
got=$(defined "$program" | c++filt | grep -Ev "$libraries_own" || true)
if [ -n "$got" ]; then
    echo "the program exports symbols:"
    echo "$got" | head -40
    status=1
fi
[ $status -eq 0 ] && echo "exports: the module's entry only"
exit $status
