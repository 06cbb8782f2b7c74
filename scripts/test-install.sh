#!/usr/bin/env bash
# Installs the library into a temporary prefix, builds a small application outside the source tree
# against it with find_package(Senvara), and runs that application against the stand-in runtime. Reuses
# build/ (Debug, as scripts/test.sh), building only what the installation copies. Exits non-zero on any
# failure; leaves nothing behind but the build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build --parallel "$(nproc)" --target senvara_installed senvara-standin-runtime

source scripts/lib/standin.sh
standin_start build/standin/runtime/senvara-standin-runtime --frames 3

prefix="$standin_folder/prefix"
cmake --install build --prefix "$prefix" >/dev/null
cmake -S tests/install/app -B "$standin_folder/app" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$standin_folder/app" --parallel "$(nproc)"

status=0
timeout 60 "$standin_folder/app/installed-app" || status=$?
standin_stop
[[ -x "$prefix/bin/senvara-subscriptions" ]] || { echo "the console program was not installed" >&2; status=1; }
if ((status != 0)); then
    standin_show >&2
    echo "test-install: the installed application failed (status $status)" >&2
    exit "$status"
fi
echo "test-install: an application built against the installed package ran against the stand-in"
