# Shared by the scripts: package installation, job count, configuration and phase timing.

# Debian packages the build needs; a package joins this list in the change that first needs it.
TVX_PACKAGES=(cmake make g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
              libsndfile1-dev clang libclang-rt-14-dev locales libfftw3-dev ccache
              libpng-dev libx11-dev libxtst-dev xvfb xauth lld)

tvx_install_packages()
{
    local missing=()
    local p
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    for p in "${TVX_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -ne 0 ]; then
        echo "== installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        $sudo apt-get update -q
        $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
    fi
    # The tests' locale with a decimal comma, compiled into the system's locale archive once
    # (without it each test process that needs it compiles its own).
    if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
        echo "== compiling the de_DE.UTF-8 locale"
        $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || return 1
    fi
}

# Compiler cache shared by every clone on this machine: paths are hashed relative to the clone.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

# tvx_configure <folder> <c compiler> <c++ compiler> <cmake options...>: a folder first configured
# with another compiler starts again (CMake would keep the compiler it found first).
tvx_configure()
{
    local dir="$1"
    local cc="$2"
    local cxx="$3"
    shift 3
    if [ -f "${dir}/CMakeCache.txt" ] &&
        ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?${cxx}\$" "${dir}/CMakeCache.txt"; then
        echo "== ${dir}: was configured with another compiler; starting again"
        rm -rf "${dir}"
    fi
    # lld links the test programs in a third of the time GNU ld takes.
    CC="${cc}" CXX="${cxx}" cmake -S . -B "${dir}" -G "Unix Makefiles" "-DCMAKE_UNITY_BUILD=$(
        [ "${TVX_UNITY:-1}" = 1 ] && echo ON || echo OFF)" -DTVX_LINKER=lld "$@" >/dev/null
}

# tvx_build <folder> [targets...]: builds (everything when no target is named). In a unity build a
# batch that fails to compile (two of its files define a helper of the same name) has the files
# that the errors name (all its files if they name none) compiled on their own and the build goes
# on, so CI stays green while its log names the files for cmake/TvxUnity.cmake. An error outside
# the batches still fails.
tvx_build()
{
    local dir="$1"
    shift
    local log="${dir}/build.log"
    local target_args=()
    [ $# -eq 0 ] || target_args=(--target "$@")
    local round
    for round in 1 2 3 4; do
        if cmake --build "${dir}" -j "$(tvx_jobs)" "${target_args[@]}" -- -k 2>&1 | tee "${log}" &&
            [ "${PIPESTATUS[0]}" -eq 0 ]; then
            return 0
        fi
        grep -q '^CMAKE_UNITY_BUILD:[A-Z]*=ON$' "${dir}/CMakeCache.txt" || return 1
        local batches
        batches=$(grep -F '***' "${log}" |
                  grep -o '[^][ :]*/Unity/unity_[A-Za-z0-9_]*_cxx\.cxx\.o' | sort -u || true)
        # A library archive is linked member by member: a batch can pull in a call that a program
        # linking only part of the library cannot resolve.
        local libraries
        libraries=$(grep -o 'lib[A-Za-z0-9_]*\.a(unity_[A-Za-z0-9_]*_cxx\.cxx\.o)' "${log}" |
                    sed 's/^lib\(.*\)\.a(.*/\1/' | sort -u || true)
        if { [ -z "${batches}" ] && [ -z "${libraries}" ]; } || [ "${round}" -eq 4 ]; then
            return 1
        fi
        local off
        off=$(sed -n 's/^TVX_UNITY_OFF:[A-Z]*=//p' "${dir}/CMakeCache.txt")
        local library
        for library in ${libraries}; do
            echo "== ${dir}: a link failed in unity batches of ${library}; it compiles file by file"
            off="${off:+${off};}${library}"
        done
        local alone
        alone=$(sed -n 's/^TVX_UNITY_ALONE:[A-Z]*=//p' "${dir}/CMakeCache.txt")
        local batch
        local file
        for batch in ${batches}; do
            local members
            members=$(sed -n 's/^#include "\(.*\)"$/\1/p' "${dir}/${batch%.o}")
            local named
            named=$(while read -r file; do
                        grep -q "^${file}:[0-9]*:[0-9]*: error:" "${log}" &&
                            echo "${file}"
                    done <<<"${members}")
            echo "== ${dir}: unity batch ${batch} failed; compiled on their own:"
            while read -r file; do
                [ -n "${file}" ] || continue
                echo "   ${file}"
                alone="${alone:+${alone};}${file}"
            done <<<"${named:-${members}}"
        done
        cmake "${dir}" "-DTVX_UNITY_ALONE=${alone}" "-DTVX_UNITY_OFF=${off}" >/dev/null || return 1
    done
}

# The tree that scripts/test runs every test in under AddressSanitizer and
# UndefinedBehaviorSanitizer; its libFuzzer programs share the same libraries, so scripts/fuzz
# builds them here too.
tvx_configure_asan()
{
    tvx_configure build-asan clang clang++ -DTVX_FUZZ=ON -DTVX_BUILD_TESTS=ON -DTVX_BUILD_BENCH=OFF
}

tvx_jobs()
{
    local n
    n=${TVX_JOBS:-$(nproc 2>/dev/null || echo 2)}
    echo "${n}"
}

# Phase timing: tvx_phase <name> <command...> runs the command, prints its wall time and the CPU
# time of its processes at its end and keeps both for tvx_phase_table. On a busy machine the CPU
# time divided by the jobs tells what an idle one would take. Returns the command's exit code.
TVX_PHASE_NAMES=()
TVX_PHASE_SECONDS=()
TVX_PHASE_CPU=()
TVX_PHASE_RESULTS=()
TVX_PHASE_FREE=()
TVX_PHASE_START=${SECONDS}
TVX_TIMES_FILE=""

# Sets TVX_CPU_NOW to the CPU seconds (user + system) of every finished child of this shell so
# far. `times` must run in this shell: a subshell would count its own children only.
tvx_children_cpu()
{
    if [ -z "${TVX_TIMES_FILE}" ]; then
        TVX_TIMES_FILE=$(mktemp "${TMPDIR:-/tmp}/tvx-times.XXXXXX")
    fi
    times >"${TVX_TIMES_FILE}"
    TVX_CPU_NOW=$(awk 'NR == 2 {
             s = 0
             for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] }
             printf "%d\n", s
         }' "${TVX_TIMES_FILE}")
}

tvx_phase()
{
    local name="$1"
    shift
    local start=${SECONDS}
    tvx_children_cpu
    local cpu_start=${TVX_CPU_NOW}
    local rc=0
    echo "== ${name}"
    "$@" || rc=$?
    local took=$((SECONDS - start))
    tvx_children_cpu
    local cpu=$((TVX_CPU_NOW - cpu_start))
    TVX_PHASE_NAMES+=("${name}")
    TVX_PHASE_SECONDS+=("${took}")
    TVX_PHASE_CPU+=("${cpu}")
    if [ "${rc}" -eq 0 ]; then
        TVX_PHASE_RESULTS+=("ok")
    else
        TVX_PHASE_RESULTS+=("FAILED (${rc})")
    fi
    local free_mb
    free_mb=$(df -Pk . | awk 'NR == 2 { printf "%d\n", $4 / 1024 }')
    TVX_PHASE_FREE+=("${free_mb}")
    echo "== ${name}: ${took} s, CPU ${cpu} s, ${free_mb} MB disk free$([ "${rc}" -eq 0 ] || echo ", failed with ${rc}")"
    return "${rc}"
}

tvx_phase_table()
{
    local i
    local cpu=0
    echo "== phases: wall time, CPU time, disk free at the end"
    for i in "${!TVX_PHASE_NAMES[@]}"; do
        printf '   %6d s %7d s %7d MB  %-66s %s\n' "${TVX_PHASE_SECONDS[$i]}" "${TVX_PHASE_CPU[$i]}" \
            "${TVX_PHASE_FREE[$i]}" "${TVX_PHASE_NAMES[$i]}" "${TVX_PHASE_RESULTS[$i]}"
        cpu=$((cpu + TVX_PHASE_CPU[i]))
    done
    printf '   %6d s %7d s %10s  %s\n' "$((SECONDS - TVX_PHASE_START))" "${cpu}" "" "total"
    if [ -n "${TVX_TIMES_FILE}" ]; then
        rm -f "${TVX_TIMES_FILE}"
    fi
}
