# Sourced by scripts that run a program against the stand-in runtime (scripts/run-sample.sh,
# scripts/test-install.sh). Everything lives in one private temporary folder: the stand-in's output, the
# registry that points the client at its port (SENVARA_REGISTRY_ROOT) and the data folder with the
# client's log (SENVARA_DATA_ROOT), so the machine's own registry under /etc and /var/lib are never
# touched. standin_cleanup, run on exit, stops the stand-in and removes the folder.

standin_folder=""
standin_pid=""

# standin_start PROGRAM [OPTION]...: starts the stand-in on a free port, waits (at most 10 s) until it
# listens and exports the two variables that point a client at it.
standin_start() {
    local program=$1
    shift
    standin_folder=$(mktemp -d "${TMPDIR:-/tmp}/senvara-run-XXXXXX")
    trap standin_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # Made here, not by the redirections below: those run in the background child, maybe after the
    # first look for the port line.
    : >"$standin_folder/standin.out"
    : >"$standin_folder/standin.err"
    "$program" --port 0 --lifetime 60000 "$@" >"$standin_folder/standin.out" 2>"$standin_folder/standin.err" &
    standin_pid=$!

    local port="" waited=0
    while [[ -z "$port" ]]; do
        port=$(sed -n 's/^listening on port \([0-9][0-9]*\)$/\1/p' "$standin_folder/standin.out")
        if [[ -z "$port" ]]; then
            if ((waited >= 100)) || ! kill -0 "$standin_pid" 2>/dev/null; then
                echo "the stand-in runtime did not start:" >&2
                cat "$standin_folder/standin.err" >&2
                return 1
            fi
            sleep 0.1
            waited=$((waited + 1))
        fi
    done

    local key="$standin_folder/registry/HKLM/SOFTWARE/Qelt/QeltSenvara/Config"
    mkdir -p "$key" "$standin_folder/data"
    printf '{"sessionListenPort": {"type": "REG_DWORD", "data": %s}}\n' "$port" >"$key/values.json"
    export SENVARA_REGISTRY_ROOT="$standin_folder/registry"
    export SENVARA_DATA_ROOT="$standin_folder/data"
}

# standin_stop: lets the stand-in finish its session (at most 5 s), then stops it.
standin_stop() {
    [[ -n "$standin_pid" ]] || return 0
    local waited=0
    while kill -0 "$standin_pid" 2>/dev/null && ((waited < 50)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=""
}

# standin_show: what the stand-in printed, labelled.
standin_show() {
    echo "--- stand-in runtime: standard output ---"
    cat "$standin_folder/standin.out"
    if [[ -s "$standin_folder/standin.err" ]]; then
        echo "--- stand-in runtime: standard error ---"
        cat "$standin_folder/standin.err"
    fi
}

standin_cleanup() {
    if [[ -n "$standin_pid" ]]; then
        kill -9 "$standin_pid" 2>/dev/null || true
        wait "$standin_pid" 2>/dev/null || true
        standin_pid=""
    fi
    [[ -n "$standin_folder" ]] && rm -rf "$standin_folder"
    standin_folder=""
}
