#!/usr/bin/env bash
# The logserver's install: the "logserver" component puts the server, its unit and its man
# page under the prefix; the unit passes systemd-analyze verify (with ExecStart pointed at
# the built server) and the man page renders without warnings. Fails with a line naming its
# package where systemd-analyze or man is missing (tools/install-deps.sh installs both).
#   systemd-unit.sh BUILD_DIR SERVER
set -u
build=$(readlink -f "$1")
server=$(readlink -f "$2")
for tool in systemd-analyze:systemd man:man-db; do
    command -v "${tool%%:*}" >/dev/null || { echo "FAIL: ${tool%%:*} is missing (Debian package ${tool#*:}; tools/install-deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

cmake --install "$build" --component logserver --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { echo "FAIL: install: $(cat "$work/install.log")"; exit 1; }
for f in bin/tessary-logserver lib/systemd/system/tessary-logserver.service share/man/man8/tessary-logserver.8.gz; do
    [ -e "$work/prefix/$f" ] || { echo "FAIL: the install has no $f"; status=1; }
done
unit=$work/prefix/lib/systemd/system/tessary-logserver.service
[ -f "$unit" ] || exit 1
# The unit names the server where the configured prefix puts it.
grep -q "^ExecStart=/.*/bin/tessary-logserver serve " "$unit" || { echo "FAIL: ExecStart names another binary"; status=1; }

mkdir "$work/units"
sed "s|^ExecStart=[^ ]*|ExecStart=$server|" "$unit" >"$work/units/tessary-logserver.service"
if ! SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$work/units/tessary-logserver.service" >"$work/verify.log" 2>&1; then
    echo "FAIL: systemd-analyze verify:"
    cat "$work/verify.log"
    status=1
elif grep -q "tessary-logserver.service" "$work/verify.log"; then
    echo "FAIL: systemd-analyze verify warned:"
    cat "$work/verify.log"
    status=1
fi
for setting in DynamicUser=yes StateDirectory=tessary-logserver ProtectSystem=strict NoNewPrivileges=yes; do
    grep -qx "$setting" "$unit" || { echo "FAIL: the unit lacks $setting"; status=1; }
done

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/prefix/share/man/man8/tessary-logserver.8.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL: the man page: $warnings"; status=1; }
[ $status -eq 0 ] && echo "the unit verifies, the install holds the server, the unit and the man page"
exit $status
