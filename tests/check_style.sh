#!/bin/sh
# The code's style and clang-tidy's checks.
#   check_style.sh format SOURCE_DIR        every C++ file as .clang-format has it
#   check_style.sh tidy SOURCE_DIR BUILD_DIR  every folder of the programs (the
#                                           tests aside) has no finding of .clang-tidy
set -eu
source_dir=$2
cd "$source_dir"
# The style is that of Debian 12's tools: each version of clang-format lays
# some code out otherwise, and each clang-tidy has checks of its own.
tool=clang-$1
version=$("$tool" --version | sed -n 's/.* version \([0-9]*\)\..*/\1/p' | head -n 1)
if [ "$version" != 14 ]; then
    echo "SKIP: the code's style is kept with $tool 14; this is $tool ${version:-of no known version}"
    exit 77
fi
case $1 in
format)
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
        xargs clang-format --dry-run --Werror
    ;;
tidy)
    ls main.cpp device/*/*.cpp window/*.cpp watch/*.cpp watchview/*.cpp translations/*.cpp send/*.cpp demo/*.cpp \
        simulator/*.cpp bench/*.cpp 2>/dev/null |
        xargs -P "$(nproc)" -n 1 clang-tidy -p "$3" --quiet
    ;;
esac
