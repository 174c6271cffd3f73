#!/usr/bin/python3
"""A whole publication against the tools a user would pick instead, in one run.

Starts the servers on 127.0.0.1 (apache2 WebDAV, pyftpdlib, vsftpd and
ProFTPD with the bench's local account, OpenSSH's sshd for SFTP), then for each site and
server publishes through the program's own road (bench/PublishSpeedBench.cpp:
the Publish command from beginning to end, the save and the build
included) four times: the first publication, one after 10 files changed,
one with nothing changed, and the first publication of a new session (the
site closed and opened again) after the same 10 files changed again. After each, every peer sends the same files (the
generated site as the program sent it) to a folder of its own on the same
server: `lftp mirror -R --only-newer`, `rclone sync` and `curl -K` (one
process for every file; it cannot tell what changed, so it runs for the
first publication only). What each one left on the server is checked against
what it was given; a peer that left something else is marked and never taken
as the best.

Site (i): the starter plus 1,000 files of 2 KB in five folders of the site's
files, ten of them imported again with new contents; site (ii): the starter
plus 300 photos (JPEGs of 2400 x 1800) on ten album pages, ten photos given
another alternative text; site (iii): the starter plus one album page of the
same 300 photos and ten pages of notes, whose text changes.

Prints first the publications of ten changed files, in this session and in
a new one: whole and send part beside the best peer with their ratios (the
goals: whole <= 1.5x the best peer, <= 2x on pyftpdlib; send <= 1.0x), the
build's share of the whole, its status calls (and per file of the
generated site) and, on pyftpdlib, which counts every command it is sent,
the FTP commands a file sent, ours beside lftp's.
Then a first publication of photos (sites ii and iii) against the best
peer's whole run plus vipsthumbnail's time to make the same images (goal:
<= 1.5x). Then the table (program total, the part after "Calculating Changes" in
brackets, / the best peer = the ratio of the total and of the send part),
the build's share of each publication with its status calls (per file of
the generated site; the goal of the build before ten changed files: the
0.1 s first turn and 0.05 s beyond it),
every peer's time with both ratios, and the slowest single file: ours as
the program's progress tells it (from its start to the next file's) and, where the server keeps a time per file
(apache: each request; pyftpdlib: from the command that opens the data
connection to the file's end; vsftpd: the data transfer alone), ours and the
best peer's as the server saw them. Then, when the site-scale and XML
benches are built, the export against copying its output (`cp -r` + `sync`)
and opening a site against xmllint's throughput.

    bench/build.sh
    bench/publish-speed.py [build/bench] [--sites i,ii,iii] [--servers webdav,pyftpdlib,vsftpd,proftpd,sshd] [--no-extras]

Needs root (vsftpd, ProFTPD and sshd log in with the local account "lqbench" that
bench/build.sh makes; each run gives it a password of its own and locks it
again at the end).
"""
import argparse, filecmp, os, re, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_servers import Apache, LocalAccount, Proftpd, PyFtpdlib, Sshd, Vsftpd  # noqa: E402

STEPS = ('first', 'changed', 'unchanged', 'session')
STEP_TITLES = {'first': 'first publication', 'changed': '10 files changed', 'unchanged': 'nothing changed',
               'session': 'new session, 10 files changed'}
SITES = {'i': 'files', 'ii': 'photos', 'iii': 'album'}
WEB_USER, WEB_PASSWORD = 'tester', 'secret'


# A peer still running after this long is stopped and left out (curl -K over
# FTP may wait a second on many of its files).
PEER_LIMIT = 60


def run_timed(command, **options):
    start = time.monotonic()
    try:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=PEER_LIMIT, **options)
    except subprocess.TimeoutExpired:
        print('  %s: stopped after %d s' % (command[0], PEER_LIMIT), file=sys.stderr)
        return None, ''
    seconds = time.monotonic() - start
    if result.returncode != 0:
        print('  %s failed (%d): %s' % (command[0], result.returncode, (result.stderr or result.stdout)[-400:].strip()),
              file=sys.stderr)
        return None, result.stdout
    return seconds, result.stdout


class Peers:
    """The tools a user would pick instead, for one server."""

    def __init__(self, server, work):
        self.server = server
        self.work = work

    def remote(self, folder):
        return os.path.join(self.server.root(), folder)

    def all(self):
        return [('lftp', self.lftp), ('rclone', self.rclone), ('curl -K', self.curl)]

    def applies(self, peer, step):
        # lftp has no WebDAV upload; curl -K cannot tell what changed.
        return not (peer == 'lftp' and self.server.scheme == 'webdav') and not (peer == 'curl -K' and step != 'first')

    # --- lftp mirror -R --only-newer (FTP and SFTP) ---

    def lftp(self, files, step):
        s = self.server
        script = os.path.join(self.work, 'lftp.script')
        with open(script, 'w') as f:
            f.write('set net:max-retries 1\nset net:timeout 10\nset ftp:passive-mode on\nset ftp:ssl-allow no\n'
                    'set sftp:auto-confirm yes\n'
                    'set sftp:connect-program "ssh -a -x -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null"\n'
                    'open -u %s,%s %s://127.0.0.1:%d\nmirror -R --only-newer %s lftp\n'
                    % (s.user, s.password, s.scheme, s.port, files))
        seconds, _ = run_timed(['lftp', '-f', script])
        return seconds

    # --- rclone sync ---

    def rclone(self, files, step):
        s = self.server
        config = os.path.join(self.work, 'rclone.conf')
        obscured = subprocess.run(['rclone', 'obscure', s.password], check=True, capture_output=True, text=True).stdout.strip()
        with open(config, 'w') as f:
            if s.scheme == 'webdav':
                f.write('[bench]\ntype = webdav\nurl = %s\nvendor = other\n' % s.url(''))
            else:
                f.write('[bench]\ntype = %s\nhost = 127.0.0.1\nport = %d\n' % (s.scheme, s.port))
            f.write('user = %s\npass = %s\n' % (s.user, obscured))
        seconds, _ = run_timed(['rclone', '--config', config, 'sync', files, 'bench:rclone'])
        return seconds

    # --- curl -K: one process, every file, the first publication only ---

    def curl(self, files, step):
        s = self.server
        config = os.path.join(self.work, 'curl.conf')
        if s.scheme == 'webdav':
            base = s.url('curl')
        elif s.scheme == 'ftp':
            base = 'ftp://127.0.0.1:%d/curl' % s.port
        else:
            base = 'sftp://127.0.0.1:%d/~/curl' % s.port
        blocks = []
        account = 'user = "%s:%s"\nsilent\nshow-error\nfail\n' % (s.user, s.password)
        if s.scheme != 'webdav':
            account += 'ftp-create-dirs\ninsecure\n'
        for root, folders, names in os.walk(files):
            folders.sort()
            relative = os.path.relpath(root, files)
            # WebDAV has no folders made on the way: each goes before its files.
            if s.scheme == 'webdav':
                path = '' if relative == '.' else relative + '/'
                blocks.append(account + 'request = "MKCOL"\nurl = "%s/%s"\noutput = "/dev/null"\n' % (base, path))
            for name in sorted(names):
                path = os.path.normpath(os.path.join(relative, name))
                blocks.append(account + 'upload-file = "%s"\nurl = "%s/%s"\noutput = "/dev/null"\n'
                              % (os.path.join(root, name), base, path))
        with open(config, 'w') as f:
            f.write('next\n'.join(blocks))
        seconds, _ = run_timed(['curl', '-K', config])
        return seconds


def image_size(path):
    """(width, height) of a PNG or JPEG file, from its header; None for anything else."""
    with open(path, 'rb') as f:
        data = f.read(1 << 16)
    if data[:8] == b'\x89PNG\r\n\x1a\n':
        return int.from_bytes(data[16:20], 'big'), int.from_bytes(data[20:24], 'big')
    if data[:2] != b'\xff\xd8':
        return None
    at = 2
    while at + 9 < len(data):
        if data[at] != 0xff:
            return None
        marker, length = data[at + 1], int.from_bytes(data[at + 2:at + 4], 'big')
        if marker in (0xc0, 0xc1, 0xc2):
            return int.from_bytes(data[at + 7:at + 9], 'big'), int.from_bytes(data[at + 5:at + 7], 'big')
        at += 2 + length
    return None


def vips_time(generated, originals, work):
    """vipsthumbnail's time to make the images of the photos the build made:
    for each kind of picture in the generated site (its name's letters and
    its extension: the web images, the thumbnails...), one run over every
    original at that kind's largest size. (seconds, images made), or None
    without vipsthumbnail or pictures."""
    pictures = os.path.join(generated, 'pictures')
    if not shutil.which('vipsthumbnail') or not os.path.isdir(pictures) or not os.path.isdir(originals):
        print('  no vipsthumbnail figure: vipsthumbnail, %s or %s is missing' % (pictures, originals), file=sys.stderr)
        return None
    kinds = {}
    for name in os.listdir(pictures):
        match = re.match(r'([A-Za-z_]+)\d+\.(jpg|jpeg|png)$', name)
        size = image_size(os.path.join(pictures, name)) if match else None
        if size:
            key = (match.group(1), match.group(2))
            largest = kinds.get(key, (0, 0))
            kinds[key] = (max(largest[0], size[0]), max(largest[1], size[1]))
    sources = sorted(os.path.join(originals, name) for name in os.listdir(originals)
                     if name.lower().endswith(('.jpg', '.jpeg')))
    if not kinds or not sources:
        print('  no vipsthumbnail figure: %d kinds of pictures in %s, %d photos in %s'
              % (len(kinds), pictures, len(sources), originals), file=sys.stderr)
        return None
    seconds, made = 0.0, 0
    for (prefix, extension), (width, height) in sorted(kinds.items()):
        target = os.path.join(work, 'vips-%s-%s' % (prefix, extension))
        os.makedirs(target, exist_ok=True)
        start = time.monotonic()
        result = subprocess.run(['vipsthumbnail', '--size', '%dx%d' % (width, height), '-o',
                                 os.path.join(target, '%%s.%s' % extension)] + sources, capture_output=True, text=True)
        seconds += time.monotonic() - start
        if result.returncode != 0:
            print('  vipsthumbnail failed: %s' % result.stderr[-400:].strip(), file=sys.stderr)
            return None
        made += len(sources)
        shutil.rmtree(target, ignore_errors=True)
    return seconds, made


def same_files(source, target):
    """Whether every file below the source is below the target with the same bytes."""
    for root, _, names in os.walk(source):
        for name in names:
            path = os.path.join(root, name)
            other = os.path.join(target, os.path.relpath(path, source))
            if not os.path.isfile(other) or not filecmp.cmp(path, other, shallow=False):
                return False
    return True


class Ours:
    """The program's side: lumenquill_bench_publish, one step at a time."""

    def __init__(self, bench, server, site, files, originals, log):
        s = server
        self.log = log
        if s.scheme == 'webdav':
            road, address = 'webdav', s.url('ours')
        else:
            road, address = s.scheme, '127.0.0.1:%d/ours' % s.port
        self.process = subprocess.Popen([bench, road, site, address, s.user, s.password, files, originals],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(log, 'w'), text=True)

    def step(self):
        """(step, total, send, files sent, slowest file, its name, build) of the publication that ended; build: (its status
        calls, the generated site's files), or None from a program that does not tell them."""
        line = self.process.stdout.readline()
        if not line:
            self.process.wait()
            with open(self.log, errors='replace') as f:
                sys.stderr.write(f.read()[-3000:])
            sys.exit('the program\'s publication failed (exit %s)' % self.process.returncode)
        step, total, send, sent, slowest, name, *build = line.split()
        build = (int(build[0]), int(build[1])) if len(build) >= 2 else None
        return step, float(total), float(send), int(sent), float(slowest), name, build

    def next(self):
        self.process.stdin.write('\n')
        self.process.stdin.flush()

    def end(self):
        self.process.stdin.close()
        self.process.wait()


# vipsthumbnail's time to make a site's images, taken once a site.
VIPS = {}


def measure(bench, site, server, base, originals):
    """The rows of one site on one server."""
    rows = []
    files = os.path.join(base, 'files')
    os.makedirs(files)
    peers = Peers(server, base)
    # Everyone starts from a folder of their own, made and empty.
    for folder in ('ours', 'lftp', 'rclone', 'curl'):
        server.make_folder(folder)
    mark = server.log_mark()
    commands = server.command_mark()
    ours = Ours(bench, server, SITES[site], files, originals, os.path.join(base, 'ours.log'))
    try:
        for expected in STEPS:
            step, total, send, sent, slowest, name, build = ours.step()
            assert step == expected
            source = os.path.join(files, step)
            row = {'site': site, 'server': server.name, 'step': step, 'total': total, 'send': send, 'sent': sent,
                   'build': build,
                   'slowest': slowest, 'slowest_name': name, 'slowest_server': server.slowest_file(mark),
                   'arrived': same_files(source, peers.remote('ours')), 'peers': {},
                   'commands': server.commands_since(commands), 'peer_commands': {}}
            if step == 'first' and site not in VIPS:
                VIPS[site] = vips_time(source, originals, base)
            row['vips'] = VIPS.get(site) if step == 'first' else None
            for peer, send_files in peers.all():
                if not peers.applies(peer, step):
                    continue
                mark = server.log_mark()
                commands = server.command_mark()
                seconds = send_files(source, step)
                whole = seconds is not None and same_files(source, peers.remote(peer.split()[0]))
                row['peers'][peer] = (seconds, server.slowest_file(mark), whole)
                row['peer_commands'][peer] = server.commands_since(commands)
            rows.append(row)
            mark = server.log_mark()
            commands = server.command_mark()
            ours.next()
    finally:
        ours.end()
    return rows


def best_peer(row):
    whole = [(seconds, peer, slowest) for peer, (seconds, slowest, ok) in row['peers'].items() if ok]
    return min(whole) if whole else None


def ms(seconds):
    return '-' if seconds is None else '%.0f ms' % (seconds * 1000)


# The goals of a publication of ten changed files: whole against the best
# peer (pyftpdlib, single-threaded, has a goal of its own), and the send part.
WHOLE_GOAL = {'pyftpdlib': 2.0}
WHOLE_GOAL_ELSEWHERE = 1.5
SEND_GOAL = 1.0


def print_ten_changed(rows):
    print('\nTen files changed, in this session and in a new one: the program whole and its send part (after "Calculating '
          'Changes") against the best peer\'s whole run; the build\'s share of the whole; its status calls; FTP commands '
          'a file sent (the server counts them: pyftpdlib) ours / lftp\'s. "over": past the goal (whole <= %.1fx, <= %.1fx '
          'on pyftpdlib; send <= %.1fx)\n' % (WHOLE_GOAL_ELSEWHERE, WHOLE_GOAL['pyftpdlib'], SEND_GOAL))
    print('| site | server | step | whole / best = ratio | send / best = ratio | build share | status calls | commands a file |')
    print('|---|---|---|---|---|---|---|---|')
    for row in rows:
        if row['step'] not in ('changed', 'session'):
            continue
        best = best_peer(row)
        share = (row['total'] - row['send']) / row['total'] if row['total'] > 0 else 0.0
        calls = '-' if not row.get('build') else '{:,} ({:.1f} a file)'.format(row['build'][0], row['build'][0] / max(1, row['build'][1]))
        commands = '-'
        if row.get('commands') is not None and row['sent']:
            commands = '%.1f' % (row['commands'] / row['sent'])
            lftp = row['peer_commands'].get('lftp')
            if lftp is not None and row['sent']:
                commands += ' / %.1f' % (lftp / row['sent'])
        if best:
            whole_ratio, send_ratio = row['total'] / best[0], row['send'] / best[0]
            goal = WHOLE_GOAL.get(row['server'], WHOLE_GOAL_ELSEWHERE)
            whole = '%.3f / %s %.3f = %.2f%s' % (row['total'], best[1], best[0], whole_ratio, ' over' if whole_ratio > goal else '')
            send = '%.3f / %.3f = %.2f%s' % (row['send'], best[0], send_ratio, ' over' if send_ratio > SEND_GOAL else '')
        else:
            whole, send = '%.3f / no peer' % row['total'], '%.3f' % row['send']
        print('| (%s) | %s | %s | %s | %s | %.0f %% | %s | %s |' % (row['site'], row['server'], STEP_TITLES[row['step']], whole, send,
                                                             share * 100, calls, commands))
    counted = [row for row in rows if row.get('commands') is not None]
    if counted:
        print('\nFTP commands on pyftpdlib, the whole run (ours, the log-in included) and each peer\'s:\n')
        for row in counted:
            peers = ', '.join('%s %s' % (peer, '-' if n is None else n) for peer, n in sorted(row['peer_commands'].items()))
            print('  (%s) %-10s ours %d for %d files%s' % (row['site'], row['step'], row['commands'], row['sent'],
                                                         '; ' + peers if peers else ''))


# A first publication of photos: against the best peer's whole run plus
# vipsthumbnail's time to make the same images.
PHOTOS_GOAL = 1.5


def print_first_with_photos(rows):
    rows = [row for row in rows if row['step'] == 'first' and row.get('vips')]
    if not rows:
        return
    print('\nA first publication of photos: the program whole against the best peer\'s whole run plus vipsthumbnail\'s time '
          'to make the same images (goal <= %.1fx)\n' % PHOTOS_GOAL)
    print('| site | server | ours | best peer | vipsthumbnail (images) | ours / (peer + vips) |')
    print('|---|---|---|---|---|---|')
    for row in rows:
        best = best_peer(row)
        vips, made = row['vips']
        if not best:
            print('| (%s) | %s | %.2f | no peer | %.2f (%d) | - |' % (row['site'], row['server'], row['total'], vips, made))
            continue
        ratio = row['total'] / (best[0] + vips)
        print('| (%s) | %s | %.2f | %s %.2f | %.2f (%d) | %.2f%s |' % (row['site'], row['server'], row['total'], best[1], best[0],
                                                                       vips, made, ratio, ' over' if ratio > PHOTOS_GOAL else ''))


def print_tables(rows):
    print_ten_changed(rows)
    print_first_with_photos(rows)
    cells = {}
    for row in rows:
        cells.setdefault((row['site'], row['server']), {})[row['step']] = row
    print('\nSeconds on 127.0.0.1; the program from Publish to the end (in brackets: after "Calculating Changes") '
          '/ the best peer = ratio of the total (of the send part)\n')
    print('| site | server | %s |' % ' | '.join(STEP_TITLES[s] for s in STEPS))
    print('|---|---|' + '---|' * len(STEPS))
    for (site, server), steps in cells.items():
        texts = []
        for step in STEPS:
            row = steps.get(step)
            best = best_peer(row) if row else None
            if not row:
                texts.append('-')
            elif not best:
                texts.append('%.2f (%.2f) / no peer' % (row['total'], row['send']))
            else:
                texts.append('%.2f (%.2f) / %s %.2f = %.2f (%.2f)' % (row['total'], row['send'], best[1], best[0],
                                                                    row['total'] / best[0], row['send'] / best[0]))
            if row and not row['arrived']:
                texts[-1] += ' NOT WHOLE'
        print('| (%s) | %s | %s |' % (site, server, ' | '.join(texts)))

    print('\nEvery peer (ratio: program total / peer, program send part / peer; "!": left other files than given; '
          'failed: stopped after %d s or ended with an error)\n' % PEER_LIMIT)
    print('%-4s %-15s %-10s %5s %9s %9s  %-9s %9s %7s %7s' % ('site', 'server', 'step', 'sent', 'ours', '(send)', 'peer',
                                                               'seconds', 'total', 'send'))
    for row in rows:
        for peer, (seconds, _, whole) in sorted(row['peers'].items(), key=lambda item: item[1][0] or 1e9):
            start = '%-4s %-15s %-10s %5d %9.3f %9.3f  %-9s' % ('(%s)' % row['site'], row['server'], row['step'], row['sent'],
                                                            row['total'], row['send'], peer)
            if seconds is None:
                print(start + ' %9s' % 'failed')
            else:
                print(start + ' %9.3f %7.2f %7.2f%s' % (seconds, row['total'] / seconds, row['send'] / seconds, '' if whole else ' !'))

    print('\nThe slowest single file (ours: from its start to the next file\'s in the program\'s progress; server: as the '
          'server\'s log tells it)\n')
    print('%-4s %-15s %-10s %12s %12s %12s  %s' % ('site', 'server', 'step', 'ours', 'ours server', 'best peer',
                                                   'our slowest file'))
    for row in rows:
        best = best_peer(row)
        print('%-4s %-15s %-10s %12s %12s %12s  %s' % (
            '(%s)' % row['site'], row['server'], row['step'], ms(row['slowest'] if row['sent'] > 1 else None),
            ms(row['slowest_server']) if row['sent'] else '-', '%s %s' % (best[1], ms(best[2])) if best else '-',
            row['slowest_name'].replace('_', ' ')))


# The program's first turn before a publication, and what the build before
# one of ten changed files may take beyond it.
FIRST_TURN = 0.1
BUILD_BEYOND = 0.05


def print_build_figures(rows):
    """The build before each publication: its share of the whole run and its status calls."""
    rows = [row for row in rows if row.get('build')]
    if not rows:
        return
    print('\nThe build before the send (from Publish to "Calculating Changes": the save, the build and its listing): its share '
          'of the whole run, and the status calls the program made meanwhile (stat, lstat, fstat, fstatat, statx) per file of '
          'the generated site\n')
    print('The build before a publication of ten changed files: goal <= %.0f ms (the first turn of %.0f ms and %.0f ms '
          'beyond it; "over": past it)\n' % ((FIRST_TURN + BUILD_BEYOND) * 1000, FIRST_TURN * 1000, BUILD_BEYOND * 1000))
    print('%-4s %-15s %-10s %9s %7s %13s %10s %10s' % ('site', 'server', 'step', 'build', 'share', 'status calls', 'generated',
                                                      'per file'))
    for row in rows:
        calls, generated = row['build']
        build = max(0.0, row['total'] - row['send'])
        over = row['step'] in ('changed', 'session') and build > FIRST_TURN + BUILD_BEYOND
        print('%-4s %-15s %-10s %6.0f ms %6.0f%% %13d %10d %10.2f%s' % (
            '(%s)' % row['site'], row['server'], row['step'], build * 1000, 100 * build / row['total'] if row['total'] else 0,
            calls, generated, calls / max(1, generated), ' over' if over else ''))


def extras(build):
    """The export against copying its output, and opening against xmllint,
    from the benches that measure them."""
    lines = []
    scale = os.path.join(build, 'bench', 'lumenquill_bench_site_scale')
    if os.path.exists(scale):
        result = subprocess.run([scale, '500', '--runs', '1'], capture_output=True, text=True)
        lines += [l.strip() for l in result.stdout.splitlines() if re.search(r'^\s*export', l)]
    xml = os.path.join(build, 'bench', 'lumenquill_bench_xml')
    if os.path.exists(xml):
        result = subprocess.run([xml, '5', '3', '5000'], capture_output=True, text=True)
        output = result.stdout.splitlines()
        for before, line in zip(output, output[1:]):
            # The open of the site document, against xmllint on its files.
            if before.startswith('opening'):
                lines += [l.strip() for l in output if l.startswith('site document:')] + [before.strip(), '  ' + line.strip()]
    if lines:
        print('\nThe export against copying its output, and opening against xmllint (bench/SiteScaleBench.cpp, 500 pages; '
              'bench/XmlReadBench.cpp):\n')
        for line in lines:
            print('  ' + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build', nargs='?', default='build/bench')
    parser.add_argument('--sites', default='i,ii,iii')
    parser.add_argument('--servers', default='webdav,pyftpdlib,vsftpd,proftpd,sshd')
    parser.add_argument('--no-extras', action='store_true')
    options = parser.parse_args()
    bench = os.path.abspath(os.path.join(options.build, 'bench', 'lumenquill_bench_publish'))
    if not os.path.exists(bench):
        sys.exit('%s is missing: run bench/build.sh first' % bench)
    wanted = options.servers.split(',')
    proftpd = os.path.abspath(os.path.join(options.build, 'proftpd', 'usr', 'sbin', 'proftpd'))
    if 'proftpd' in wanted and not os.path.exists(proftpd):
        sys.exit('%s is missing: run bench/build.sh first' % proftpd)
    rows = []
    top = tempfile.mkdtemp(prefix='lq-publish-speed-')
    os.chmod(top, 0o755)
    account = LocalAccount(top) if {'vsftpd', 'proftpd', 'sshd'} & set(wanted) else None
    started = time.monotonic()
    try:
        originals = os.path.join(top, 'originals')
        for site in options.sites.split(','):
            for kind in wanted:
                base = os.path.join(top, '%s-%s' % (site, kind))
                os.makedirs(base)
                os.chmod(base, 0o755)
                server = {'webdav': lambda: Apache(base, WEB_USER, WEB_PASSWORD),
                          'pyftpdlib': lambda: PyFtpdlib(base, WEB_USER, WEB_PASSWORD),
                          'vsftpd': lambda: Vsftpd(base, account),
                          'proftpd': lambda: Proftpd(base, account, proftpd),
                          'sshd': lambda: Sshd(base, account)}[kind]()
                if account:
                    subprocess.run(['usermod', '-d', server.root(), account.user], check=True)
                print('site (%s) on %s ...' % (site, server.name), file=sys.stderr, flush=True)
                server.start()
                try:
                    rows += measure(bench, site, server, base, originals)
                finally:
                    server.stop()
                shutil.rmtree(os.path.join(base, 'files'), ignore_errors=True)
        print_tables(rows)
        print_build_figures(rows)
        if not options.no_extras:
            extras(options.build)
        print('\nthe whole run took %.0f s' % (time.monotonic() - started))
    finally:
        if account:
            account.lock()
        shutil.rmtree(top, ignore_errors=True)


if __name__ == '__main__':
    main()
