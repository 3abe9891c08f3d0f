# Shared by the scripts: package installation and job count.

# Debian packages the build needs; a package joins this list in the change that first needs it.
TVX_PACKAGES=(cmake make g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
              libsndfile1-dev clang libclang-rt-14-dev locales libfftw3-dev ccache
              libpng-dev libx11-dev libxtst-dev xvfb xauth)

tvx_install_packages()
{
    local missing=()
    local p
    for p in "${TVX_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "== installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Compiler cache shared by every clone on this machine: paths are hashed relative to the clone.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

tvx_jobs()
{
    local n
    n=${TVX_JOBS:-$(nproc 2>/dev/null || echo 2)}
    echo "${n}"
}
