# Sourced by the build scripts: every build compiles with clang (and links
# with lld), so the tests exercise the same compiler's code that the
# application ships. Clang compiles this code base in about a third of
# GCC 12's time, sanitized debug build included.
pimo_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
