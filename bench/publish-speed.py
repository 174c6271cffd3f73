#!/usr/bin/python3
"""A publication against the tools a user would pick instead, in one run.

Starts the servers on 127.0.0.1 (today apache2 with mod_dav), then for each
road publishes the starter site plus 1,000 files of 2 KB in five folders
through the program's own road (bench/PublishSpeedBench.cpp: the first
publication, one after 10 files changed, one with nothing changed) and has
each peer send the same files to a folder of its own on the same server.
Prints, per row, our time, the best peer's, their ratio and the slowest
single file of each (from the server's own log of the time per request).

    bench/build.sh
    bench/publish-speed.py [build/bench]

A road is a class with start(), stop(), our_address() and the peers it is
measured against; a peer is a function (server, files folder, target
folder name, step) -> seconds. FTP and SFTP (lftp mirror -R --only-newer)
go in as further roads.
"""
import os, shutil, socket, subprocess, sys, tempfile, time

BUILD = sys.argv[1] if len(sys.argv) > 1 else 'build/bench'
BENCH = os.path.join(BUILD, 'bench', 'lumenquill_bench_publish')
USER, PASSWORD = 'tester', 'secret'
STEPS = ('first', 'changed', 'unchanged')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_for(port):
    for _ in range(500):
        try:
            socket.create_connection(('127.0.0.1', port), 0.1).close()
            return
        except OSError:
            time.sleep(0.02)
    sys.exit('server on port %d did not start' % port)


def timed(command, **options):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)
    return time.monotonic() - start


class WebDAV:
    """apache2 with mod_dav_fs and basic authentication; its access log
    holds each request's time (%D, microseconds)."""
    name = 'apache2 WebDAV'

    def __init__(self, base):
        self.base = base
        self.port = free_port()

    def start(self):
        b = self.base
        for folder in ('dav', 'logs', 'lock', 'run'):
            os.makedirs(os.path.join(b, folder), exist_ok=True)
        import hashlib, base64
        digest = base64.b64encode(hashlib.sha1(PASSWORD.encode()).digest()).decode()
        with open(os.path.join(b, 'users'), 'w') as f:
            f.write('%s:{SHA}%s\n' % (USER, digest))
        modules = '/usr/lib/apache2/modules'
        conf = ['ServerRoot "%s"' % b, 'ServerName 127.0.0.1', 'Listen 127.0.0.1:%d' % self.port,
                'PidFile "%s/run/httpd.pid"' % b, 'DefaultRuntimeDir "%s/run"' % b, 'Mutex file:%s/run default' % b,
                'ErrorLog "%s/logs/error.log"' % b, 'LogLevel warn',
                'LogFormat "%h %u \\"%r\\" %>s %b %D" timed', 'CustomLog "%s/logs/access.log" timed' % b]
        if os.geteuid() == 0:
            conf += ['User www-data', 'Group www-data']
            subprocess.run(['chown', '-R', 'www-data:www-data', os.path.join(b, 'dav'), os.path.join(b, 'lock')], check=True)
        for module in ('mpm_event', 'authn_core', 'authn_file', 'authz_core', 'authz_user', 'auth_basic', 'dav', 'dav_fs'):
            conf.append('LoadModule %s_module %s/mod_%s.so' % (module, modules, module))
        conf += ['StartServers 1', 'ServerLimit 2', 'ThreadsPerChild 16', 'MaxRequestWorkers 32',
                 'DavLockDB "%s/lock/DavLock"' % b, 'DocumentRoot "%s/dav"' % b,
                 '<Directory "%s/dav">' % b, '  Dav On', '  AuthType Basic', '  AuthName "bench"',
                 '  AuthUserFile "%s/users"' % b, '  Require valid-user', '</Directory>']
        with open(os.path.join(b, 'httpd.conf'), 'w') as f:
            f.write('\n'.join(conf) + '\n')
        self.process = subprocess.Popen(['/usr/sbin/apache2', '-f', os.path.join(b, 'httpd.conf'), '-DFOREGROUND'],
                                        start_new_session=True)
        wait_for(self.port)
        for folder in ('ours', 'curl', 'rclone'):
            self.make_folder(folder)

    def stop(self):
        os.killpg(self.process.pid, 15)
        self.process.wait()

    def make_folder(self, name):
        path = os.path.join(self.base, 'dav', name)
        os.makedirs(path, exist_ok=True)
        if os.geteuid() == 0:
            shutil.chown(path, 'www-data', 'www-data')

    def url(self, folder):
        return 'http://127.0.0.1:%d/%s' % (self.port, folder)

    def our_address(self):
        return self.url('ours')

    def log_mark(self):
        try:
            return os.path.getsize(os.path.join(self.base, 'logs', 'access.log'))
        except OSError:
            return 0

    def slowest_file(self, mark):
        """The longest PUT since the mark, in seconds."""
        time.sleep(0.2)
        slowest = 0.0
        with open(os.path.join(self.base, 'logs', 'access.log'), 'rb') as f:
            f.seek(mark)
            for line in f.read().decode(errors='replace').splitlines():
                if '"PUT ' in line:
                    slowest = max(slowest, int(line.rsplit(' ', 1)[1]) / 1e6)
        return slowest

    def peers(self):
        return [('curl -K', self.curl_config), ('rclone sync', self.rclone_sync)]

    # --- the peers ---

    def curl_config(self, files, step):
        """curl -K: one process, one kept-alive connection, every file (it
        cannot tell what changed: only the first publication)."""
        if step != 'first':
            return None
        config = os.path.join(self.base, 'curl.conf')
        with open(config, 'w') as f:
            f.write('user = "%s:%s"\nsilent\nfail\n' % (USER, PASSWORD))
            first = True
            for root, folders, names in os.walk(files):
                relative = os.path.relpath(root, files)
                for folder in sorted(folders):
                    path = os.path.normpath(os.path.join(relative, folder))
                    f.write('%srequest = "MKCOL"\nurl = "%s/%s/"\noutput = "/dev/null"\n' % ('' if first else 'next\n', self.url('curl'), path))
                    first = False
                for name in sorted(names):
                    path = os.path.normpath(os.path.join(relative, name))
                    f.write('%supload-file = "%s"\nurl = "%s/%s"\noutput = "/dev/null"\n'
                            % ('' if first else 'next\n', os.path.join(root, name), self.url('curl'), path))
                    first = False
        # The folders must come before their files: os.walk goes top down.
        return timed(['curl', '-K', config])

    def rclone_sync(self, files, step):
        config = os.path.join(self.base, 'rclone.conf')
        if not os.path.exists(config):
            obscured = subprocess.run(['rclone', 'obscure', PASSWORD], check=True, capture_output=True, text=True).stdout.strip()
            with open(config, 'w') as f:
                f.write('[bench]\ntype = webdav\nurl = %s\nvendor = other\nuser = %s\npass = %s\n' % (self.url(''), USER, obscured))
        return timed(['rclone', '--config', config, 'sync', files, 'bench:rclone'])


def our_times(road, files):
    result = subprocess.run([BENCH, 'webdav', road.our_address(), '%s:%s' % (USER, PASSWORD), files],
                            check=True, capture_output=True, text=True)
    return {line.split()[0]: float(line.split()[1]) for line in result.stdout.splitlines() if line.strip()}


def main():
    if not os.path.exists(BENCH):
        sys.exit('%s is missing: run bench/build.sh first' % BENCH)
    rows = []
    for road_class in (WebDAV,):
        with tempfile.TemporaryDirectory() as base:
            os.chmod(base, 0o755)
            road = road_class(base)
            road.start()
            try:
                files = os.path.join(base, 'files')
                os.makedirs(files)
                mark = road.log_mark()
                ours = our_times(road, files)
                # Our slowest file over the whole run of three publications.
                our_slowest = road.slowest_file(mark)
                for step in STEPS:
                    source = os.path.join(files, 'changed' if step != 'first' else 'first')
                    best = None
                    for peer, send in road.peers():
                        mark = road.log_mark()
                        seconds = send(source, step)
                        if seconds is None:
                            continue
                        slowest = road.slowest_file(mark)
                        if best is None or seconds < best[1]:
                            best = (peer, seconds, slowest)
                    rows.append((road.name, step, ours[step], best, our_slowest))
            finally:
                road.stop()
    print('%-16s %-10s %9s %-12s %9s %7s %13s %13s' % ('server', 'step', 'ours (s)', 'best peer', 'peer (s)', 'ratio',
                                                      'slowest ours', 'slowest peer'))
    for name, step, ours, best, our_slowest in rows:
        peer, seconds, slowest = best
        print('%-16s %-10s %9.3f %-12s %9.3f %7.2f %11.1f ms %11.1f ms' % (name, step, ours, peer, seconds, ours / seconds,
                                                                      our_slowest * 1000, slowest * 1000))


if __name__ == '__main__':
    main()
