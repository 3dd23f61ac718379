# Joins the halves of the system calls that strace -f splits when another thread's call comes in
# between: "PID call(args <unfinished ...>" and, later, "PID <... call resumed>rest" become the
# one line "PID call(argsrest", so that a call's arguments and its result stand together.
# Usage: awk -f whole_calls.awk TRACE
/ <unfinished \.\.\.>$/ {
    line = $0
    sub(/ <unfinished \.\.\.>$/, "", line)
    held[$1] = line
    next
}
/^[0-9]+ +<\.\.\. [A-Za-z0-9_]+ resumed>/ && ($1 in held) {
    rest = $0
    sub(/^[0-9]+ +<\.\.\. [A-Za-z0-9_]+ resumed>/, "", rest)
    print held[$1] rest
    delete held[$1]
    next
}
{ print }
# A call that never came back (its thread ended with the process) keeps what it had.
END {
    for (pid in held) {
        print held[pid]
    }
}
