#!/usr/bin/env bash
# The console program against the stand-in runtime, the README's main command: installs what is missing,
# builds the program and the stand-in (Debug, in build/, as scripts/test.sh does), starts the stand-in on
# a free port with a private registry and data folder, runs the program, shows what both printed and
# exits with the program's status. Leaves nothing behind but the build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build --parallel "$(nproc)" --target senvara-subscriptions senvara-standin-runtime

source scripts/lib/standin.sh
standin_start build/standin/runtime/senvara-standin-runtime

# The program ends within about 5 s even with no runtime; the bound only guards against a hang.
status=0
timeout 60 build/samples/subscriptions/senvara-subscriptions \
    >"$standin_folder/program.out" 2>"$standin_folder/program.err" || status=$?
standin_stop

echo "--- senvara-subscriptions: standard output ---"
cat "$standin_folder/program.out"
echo "--- senvara-subscriptions: standard error ---"
cat "$standin_folder/program.err"
standin_show
echo "--- senvara-subscriptions: exit status $status ---"
exit "$status"
