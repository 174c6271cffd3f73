"""What the publication benchmarks share: ports and readiness on 127.0.0.1,
timed commands, the bench's local account, and the servers they publish to,
each started on 127.0.0.1 only, in a folder of its own, and stopped by its
process id.

A server (Server) has start(), stop(), root() (the folder on disk its
clients' files land in), make_folder(name) (a folder below the root, as its
clients would find it made), log_mark() and slowest_file(mark) (the longest
single upload since the mark, in seconds, from the server's own log; None
when the server keeps no time per file).
"""
import base64, hashlib, os, secrets, shutil, socket, subprocess, sys, time

# The local account vsftpd and sshd log in with (bench/build.sh makes it,
# locked; each run gives it a password of its own and locks it again).
LOCAL_USER = 'lqbench'
# Debian's Python modules (pyftpdlib) are seen by this Python only.
SYSTEM_PYTHON = '/usr/bin/python3'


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
    """Runs the command; its wall time in seconds."""
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)
    return time.monotonic() - start


def stop_process(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def make_folder(root, name, owner):
    """A folder below the server's root, owned by the account its server
    writes as (None: as it is)."""
    path = os.path.join(root, name)
    os.makedirs(path, exist_ok=True)
    if owner:
        shutil.chown(path, owner, owner)


class LocalAccount:
    """The bench's local account, unlocked with a fresh password for the run,
    its home the given folder (vsftpd and sshd go there first)."""

    def __init__(self, home):
        if os.geteuid() != 0:
            sys.exit('vsftpd and sshd need root for the local account %s' % LOCAL_USER)
        if subprocess.run(['id', LOCAL_USER], capture_output=True).returncode != 0:
            sys.exit('the local account %s is missing: run bench/build.sh first' % LOCAL_USER)
        self.user = LOCAL_USER
        self.password = secrets.token_hex(12)
        subprocess.run(['usermod', '-d', home, LOCAL_USER], check=True)
        subprocess.run(['chpasswd'], input=('%s:%s\n' % (LOCAL_USER, self.password)).encode(), check=True)

    def lock(self):
        subprocess.run(['usermod', '-L', LOCAL_USER], check=True)


class Server:
    """What every server shares: a folder of its own below the base, a port,
    the account its clients log in with, and a log read from a mark on."""
    folder = 'root'
    # The account the server writes as, which owns the folders made for its
    # clients (None: the bench's own).
    owner = None
    log = None

    def __init__(self, base, user, password):
        self.base = base
        self.user, self.password = user, password
        self.port = free_port()

    def root(self):
        return os.path.join(self.base, self.folder)

    def make_folder(self, name):
        make_folder(self.root(), name, self.owner)

    def stop(self):
        stop_process(self.process)

    def log_mark(self):
        return os.path.getsize(self.log) if self.log else 0

    def logged_since(self, mark):
        """The lines the server logged since the mark (once its writes are out)."""
        time.sleep(0.1)
        with open(self.log, errors='replace') as f:
            f.seek(mark)
            return f.read().splitlines()

    def slowest_file(self, mark):
        return None

    # The commands clients sent, where the server counts them (pyftpdlib):
    # a mark, and the count since it (None where the server does not count).
    def command_mark(self):
        return 0

    def commands_since(self, mark):
        return None


class Apache(Server):
    """apache2 with mod_dav_fs and basic authentication; its access log
    holds each request's time (%D, microseconds)."""
    name = 'apache2 WebDAV'
    scheme = 'webdav'
    folder = 'dav'

    def __init__(self, base, user, password):
        super().__init__(base, user, password)
        self.log = os.path.join(base, 'logs', 'access.log')
        if os.geteuid() == 0:
            self.owner = 'www-data'

    def start(self):
        b = self.base
        for folder in ('dav', 'logs', 'lock', 'run'):
            os.makedirs(os.path.join(b, folder), exist_ok=True)
        digest = base64.b64encode(hashlib.sha1(self.password.encode()).digest()).decode()
        with open(os.path.join(b, 'users'), 'w') as f:
            f.write('%s:{SHA}%s\n' % (self.user, digest))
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
                 '<Directory />', '  AllowOverride None', '</Directory>',
                 '<Directory "%s/dav">' % b, '  Dav On', '  AuthType Basic', '  AuthName "bench"',
                 '  AuthUserFile "%s/users"' % b, '  Require valid-user', '</Directory>']
        with open(os.path.join(b, 'httpd.conf'), 'w') as f:
            f.write('\n'.join(conf) + '\n')
        self.process = subprocess.Popen(['/usr/sbin/apache2', '-f', os.path.join(b, 'httpd.conf'), '-DFOREGROUND'],
                                        start_new_session=True)
        wait_for(self.port)

    def stop(self):
        os.killpg(self.process.pid, 15)
        self.process.wait()

    def url(self, folder):
        return 'http://127.0.0.1:%d/%s' % (self.port, folder)

    def log_mark(self):
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def slowest_file(self, mark):
        return max((int(line.rsplit(' ', 1)[1]) / 1e6 for line in self.logged_since(mark) if '"PUT ' in line), default=0.0)


# pyftpdlib with its log of each upload's time: from the command that opens
# the data connection (EPSV, PASV or PORT) until the file is whole.
PYFTPDLIB_LAUNCHER = '''
import logging, sys, time
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer
port, root, user, password, log, counted = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
config_logging(level=logging.WARNING)
commands = open(counted, 'a', buffering=1)
class Handler(FTPHandler):
    auth_failed_timeout = 0.1
    opened = None
    def pre_process_command(self, line, cmd, arg):
        commands.write(cmd + '\\n')
        return super().pre_process_command(line, cmd, arg)
    def ftp_EPSV(self, line):
        self.opened = time.monotonic()
        return super().ftp_EPSV(line)
    def ftp_PASV(self, line):
        self.opened = time.monotonic()
        return super().ftp_PASV(line)
    def ftp_PORT(self, line):
        self.opened = time.monotonic()
        return super().ftp_PORT(line)
    def on_file_received(self, file):
        if self.opened is not None:
            with open(log, 'a') as f:
                f.write('%.6f %s\\n' % (time.monotonic() - self.opened, file))
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
Handler.authorizer = authorizer
FTPServer(('127.0.0.1', port), Handler).serve_forever()
'''


class PyFtpdlib(Server):
    name = 'pyftpdlib'
    scheme = 'ftp'
    folder = 'ftp'

    def __init__(self, base, user, password):
        super().__init__(base, user, password)
        self.log = os.path.join(base, 'uploads.log')
        self.commands = os.path.join(base, 'commands.log')

    def start(self):
        os.makedirs(self.root(), exist_ok=True)
        script = os.path.join(self.base, 'ftpd.py')
        with open(script, 'w') as f:
            f.write(PYFTPDLIB_LAUNCHER)
        open(self.log, 'w').close()
        open(self.commands, 'w').close()
        self.process = subprocess.Popen([SYSTEM_PYTHON, script, str(self.port), self.root(), self.user, self.password, self.log,
                                         self.commands], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.port)

    def command_mark(self):
        return os.path.getsize(self.commands)

    def commands_since(self, mark):
        """The commands the clients sent since the mark, one a line (once the writes are out)."""
        time.sleep(0.05)
        with open(self.commands, errors='replace') as f:
            f.seek(mark)
            return len(f.read().splitlines())

    def slowest_file(self, mark):
        return max((float(line.split(' ', 1)[0]) for line in self.logged_since(mark) if line), default=0.0)


class Vsftpd(Server):
    """vsftpd with the bench's local account; its log tells each upload's
    rate, from which the time of the data transfer alone follows."""
    name = 'vsftpd'
    scheme = 'ftp'
    folder = 'ftp'

    def __init__(self, base, account):
        super().__init__(base, account.user, account.password)
        self.owner = account.user
        self.log = os.path.join(base, 'vsftpd.log')

    def start(self):
        os.makedirs(self.root(), exist_ok=True)
        os.makedirs(os.path.join(self.base, 'empty'), exist_ok=True)
        shutil.chown(self.root(), self.user)
        conf = os.path.join(self.base, 'vsftpd.conf')
        with open(conf, 'w') as f:
            f.write('\n'.join([
                'listen=YES', 'listen_ipv6=NO', 'listen_address=127.0.0.1', 'listen_port=%d' % self.port, 'background=NO',
                'anonymous_enable=NO', 'local_enable=YES', 'write_enable=YES', 'local_umask=022',
                'local_root=%s' % self.root(), 'chroot_local_user=YES', 'allow_writeable_chroot=YES',
                'pam_service_name=vsftpd', 'secure_chroot_dir=%s' % os.path.join(self.base, 'empty'),
                'pasv_enable=YES', 'pasv_address=127.0.0.1', 'connect_from_port_20=NO', 'utf8_filesystem=YES',
                'xferlog_enable=YES', 'xferlog_std_format=NO', 'vsftpd_log_file=%s' % self.log, 'seccomp_sandbox=NO',
                'max_per_ip=0', 'max_clients=0']) + '\n')
        open(self.log, 'w').close()
        self.process = subprocess.Popen(['/usr/sbin/vsftpd', conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.port)

    def slowest_file(self, mark):
        slowest = 0.0
        for line in self.logged_since(mark):
            # ... OK UPLOAD: Client "127.0.0.1", "/x", 2048 bytes, 1234.56Kbyte/sec
            if 'OK UPLOAD:' in line and line.endswith('Kbyte/sec'):
                fields = line.rsplit(', ', 2)
                size, rate = int(fields[1].split()[0]), float(fields[2][:-len('Kbyte/sec')])
                if rate > 0:
                    slowest = max(slowest, size / 1024 / rate)
        return slowest


class Proftpd(Server):
    """ProFTPD with the bench's local account (checked against the system's
    own password file, no PAM); its transfer log holds whole seconds only,
    so it keeps no time per file. Debian's ProFTPD and vsftpd packages
    conflict, so it runs from its package unpacked by bench/build.sh
    (`program`)."""
    name = 'proftpd'
    scheme = 'ftp'
    folder = 'ftp'

    def __init__(self, base, account, program, extra=()):
        super().__init__(base, account.user, account.password)
        self.owner = account.user
        self.program = program
        # Further lines of its configuration (modules it loads, say).
        self.extra = list(extra)

    def start(self):
        os.makedirs(self.root(), exist_ok=True)
        shutil.chown(self.root(), self.user)
        conf = os.path.join(self.base, 'proftpd.conf')
        with open(conf, 'w') as f:
            f.write('\n'.join([
                'ServerName "bench"', 'ServerType standalone', 'DefaultServer on', 'UseIPv6 off',
                'DefaultAddress 127.0.0.1', 'SocketBindTight on', 'Port %d' % self.port,
                'PidFile %s' % os.path.join(self.base, 'proftpd.pid'),
                'ScoreboardFile %s' % os.path.join(self.base, 'proftpd.scoreboard'),
                'DelayTable %s' % os.path.join(self.base, 'proftpd.delay'), 'ControlsEngine off',
                'User nobody', 'Group nogroup', 'Umask 022', 'AllowOverwrite on', 'DefaultRoot %s' % self.root(),
                'RequireValidShell off', 'AuthPAM off', 'AuthOrder mod_auth_unix.c', 'UseReverseDNS off', 'WtmpLog off',
                'MaxInstances 200', 'TransferLog none', 'SystemLog %s' % os.path.join(self.base, 'proftpd.log')] + self.extra) + '\n')
        self.process = subprocess.Popen([self.program, '--nodaemon', '-c', conf],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.port)


class Sshd(Server):
    """OpenSSH's sshd with the bench's local account, SFTP only; it keeps
    no time per file."""
    name = 'sshd'
    scheme = 'sftp'
    folder = 'sftp'

    def __init__(self, base, account):
        super().__init__(base, account.user, account.password)
        self.owner = account.user

    def start(self):
        os.makedirs(self.root(), exist_ok=True)
        shutil.chown(self.root(), self.user)
        os.makedirs('/run/sshd', exist_ok=True)
        key = os.path.join(self.base, 'host_key')
        subprocess.run(['ssh-keygen', '-q', '-t', 'ed25519', '-N', '', '-f', key], check=True)
        config = os.path.join(self.base, 'sshd_config')
        with open(config, 'w') as f:
            f.write('ListenAddress 127.0.0.1\nPort %d\nHostKey %s\nPidFile %s/sshd.pid\nStrictModes no\n'
                    'PasswordAuthentication yes\nKbdInteractiveAuthentication no\nUsePAM no\nPermitRootLogin no\n'
                    'AllowUsers %s\nAllowTcpForwarding no\nX11Forwarding no\nMaxStartups 100\nMaxSessions 100\n'
                    'Subsystem sftp internal-sftp\nForceCommand internal-sftp -d %s\n'
                    % (self.port, key, self.base, self.user, self.root()))
        self.process = subprocess.Popen(['/usr/sbin/sshd', '-D', '-e', '-f', config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.port)
