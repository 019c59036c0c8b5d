# The benchmark's own support (figures, started programs, /proc, clean-up),
# built for the benchmark and for its tests in tests/bench/.
set(VANTREL_BENCH_SUPPORT_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/report.cpp" "${CMAKE_CURRENT_LIST_DIR}/child.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/cleanup.cpp" "${CMAKE_CURRENT_LIST_DIR}/proc_files.cpp")
