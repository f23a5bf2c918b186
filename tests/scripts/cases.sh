# What the scripts' tests share, sourced by each: counting the expectations of its cases, and
# showing a failed one with what the case saw (printed by the test's own function `seen`).
passed=0
failed=0

expect() {  # expect WHAT CONDITION...: the case's exit code is in `code`
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what (exit $code)"
        seen
    fi
}
contains() { [[ "$1" == *"$2"* ]]; }

# finish NAME: the count, and the test's status.
finish() {
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
