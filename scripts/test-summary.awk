# Reads CTest's log of a run (Testing/Temporary/LastTest.log) and prints the count of the tests
# inside the test programs, then each skipped test named under the reason it gave:
#   tests: 1455 passed, 22 skipped, 0 failed
#   skipped (REASON):
#     Suite.Test
# The counts are GoogleTest's own totals of each program's run; a skipped test is the one whose
# "[  SKIPPED ]" line follows the "FILE:LINE: Skipped" line and its reason.
/^\[  PASSED  \] [0-9]+ test/ { passed += $4 }
/^\[  SKIPPED \] [0-9]+ test/ { skipped += $4 }
/^\[  FAILED  \] [0-9]+ test/ { failed += $4 }
/: Skipped$/ { getline reason }
/^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
    why = reason != "" ? reason : "no reason given"; reason = ""
    if (!(why in named)) reasons[++count] = why
    named[why] = named[why] "\n  " $4
}
END {
    printf "tests: %d passed, %d skipped, %d failed\n", passed, skipped, failed
    for (i = 1; i <= count; ++i) printf "skipped (%s):%s\n", reasons[i], named[reasons[i]]
}
