# Shared by the benchmark scripts; sourced. Each reads numbers, one a line, on its
# standard input. bench/benchutil.h holds the same median for the programs.

# median: the middle value; for an even count, the mean of the two middle ones.
median() {
    LC_ALL=C sort -g | awk '{ v[NR] = $1 }
        END { if (!NR) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# range: "smallest .. largest".
range() {
    LC_ALL=C sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (!NR) exit 1; print lo " .. " hi }'
}
