# Sourced by the scripts that run sanitized builds: the first report of any
# sanitizer ends the program with a failure, with a stack to read. Qt's
# libraries have no frame pointers: allocations are traced with the slow
# unwinder, so that the suppressions of Qt's own leaks see the Qt frames
# below the first.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$here/tests/sanitizers/tsan.supp"
