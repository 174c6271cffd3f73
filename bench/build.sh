#!/usr/bin/env bash
# Installs the reference tools the benchmarks measure themselves against
# (Hugo, vipsthumbnail, xmllint, md5sum and diff; for bench/publish-speed.py
# the servers apache2, pyftpdlib, vsftpd, ProFTPD and OpenSSH's sshd, and the peers
# lftp, rclone and curl) and builds the benchmarks in a Release build of
# their own (build/bench, or LQ_BENCH_BUILD_DIR; LQ_JOBS jobs, LQ_CPUS to pin
# the build to some cores, e.g. LQ_CPUS=2-7).
#
# bench/publish-speed.py logs in to vsftpd, ProFTPD and sshd with a local account of
# its own, "lqbench", made here when it is missing: no home of its own, the
# shell /bin/bash (vsftpd's PAM service asks for a shell of /etc/shells),
# and locked. Each run gives it a fresh random password, points its home at
# the folder the server serves, and locks it again at the end; those servers
# listen on 127.0.0.1 only. `userdel lqbench` removes it.
set -euo pipefail
cd "$(dirname "$0")/.."

# ProFTPD's own libraries: its package conflicts with vsftpd's, so it is
# unpacked below the build folder instead of installed (below).
packages=(hugo libvips-tools libxml2-utils coreutils diffutils apache2 curl rclone lftp vsftpd openssh-server
          openssh-client python3-pyftpdlib libcurl4-openssl-dev libssh2-1-dev
          libacl1 libcap2 libcrypt1 libhiredis0.14 libidn2-0 libmemcached11 libmemcachedutil2 libpam0g libpcre2-8-0
          libpcre2-posix3 libssl3 zlib1g)
tools/install-missing.sh "${packages[@]}"

if [ "$(id -u)" -eq 0 ] && ! id lqbench >/dev/null 2>&1; then
  useradd -M -d / -s /bin/bash lqbench
  usermod -L lqbench
fi

build_dir="${LQ_BENCH_BUILD_DIR:-build/bench}"
mkdir -p "$build_dir"
if [ ! -x "$build_dir/proftpd/usr/sbin/proftpd" ]; then
  unpack=$(mktemp -d)
  chmod 755 "$unpack"
  (cd "$unpack" && apt-get download -qq proftpd-core)
  dpkg-deb -x "$unpack"/proftpd-core_*.deb "$build_dir/proftpd"
  rm -rf "$unpack"
fi
pin=()
[ -n "${LQ_CPUS:-}" ] && pin=(taskset -c "$LQ_CPUS")
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLQ_SANITIZE=OFF -DLQ_BUILD_TESTS=OFF -DLQ_BUILD_BENCH=ON "${launcher[@]}"
"${pin[@]}" cmake --build "$build_dir" -j "${LQ_JOBS:-$(nproc)}"
