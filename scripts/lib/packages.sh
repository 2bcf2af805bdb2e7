# shellcheck shell=bash
# Sourced by the project's scripts to make sure the Debian packages they use
# are installed: as root, what is missing is installed with apt-get;
# otherwise the script names the packages and how to install them, and stops.
#
#   source scripts/lib/packages.sh
#   packages_need cmake:cmake /usr/include/gtest/gtest.h:libgtest-dev
#   packages_install "The tests"
#
# A pair is COMMAND:PACKAGE (the command must be on PATH) or /PATH:PACKAGE
# (the file must exist). The checks only collect what is missing, so that one
# message names everything at once; packages_install acts on the lot. What no
# command or file shows (a compiler's runtime, say) a script probes itself,
# adding the package to packages_missing when the probe fails.

packages_missing=()

# packages_need PAIR...: notes the package of each pair whose command or file
# is missing.
packages_need() {
    local pair thing
    for pair in "$@"; do
        thing=${pair%%:*}
        if [[ $thing == /* ]]; then
            [ -e "$thing" ] || packages_missing+=("${pair#*:}")
        else
            command -v "$thing" >/dev/null 2>&1 || packages_missing+=("${pair#*:}")
        fi
    done
}

# packages_install WHO [OPTION...]: installs what the checks found missing,
# with apt-get's OPTIONs if any, or, when not root, says that WHO needs it
# and how to install it, and returns 1; a failed apt-get gives its status.
# Either way the list is emptied, so that the checks after it name only what
# they find.
packages_install() {
    [ ${#packages_missing[@]} -eq 0 ] && return 0
    local who=$1 packages
    shift
    packages=$(printf '%s\n' "${packages_missing[@]}" | sort -u | tr '\n' ' ')
    packages=${packages% }
    if [ "$(id -u)" -ne 0 ]; then
        echo "$who needs these Debian packages: $packages" >&2
        echo "Install them with: sudo apt-get install${*:+ $*} $packages" >&2
        packages_missing=()
        return 1
    fi
    echo "== installing $packages"
    # Called as `packages_install ... || status=1`, the function runs without
    # set -e: a failed apt-get must still give its status back.
    local status=0
    apt-get update -qq || status=$?
    # shellcheck disable=SC2086 # one word per package
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" $packages >/dev/null || status=$?
    packages_missing=()
    return "$status"
}
