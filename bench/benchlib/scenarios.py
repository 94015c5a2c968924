"""The benchmark scenarios and the deterministic package folders built for them."""
import os
import random
import zlib
from dataclasses import dataclass
from typing import List, Tuple

KIB = 1024
MIB = 1024 * KIB

# An update needs an installation in the root; this marker makes one. It lies in
# a folder of customisable files, so every run also writes its reference copy.
MARKER_PATH = 'sub/cfg_global/globalconfig.ini'
MARKER_CONTENT = b'[global]\r\nversion=1.0.0\r\nlogDays=60\r\n'


@dataclass(frozen=True)
class Scenario:
    name: str
    title: str
    folders: Tuple[str, ...]
    file_count: int
    min_size: int
    max_size: int
    seed: int
    # (kind of run, system calls per packaged file it must stay below); a
    # scenario of few files is dominated by what a run does once.
    calls_per_file_limits: Tuple[Tuple[str, int], ...] = ()


def _folders(eligible, plain_count):
    """Folders below bin/ and plugins64/ are renamed aside by an update first;
    both bin/win64 and bin/lx64 exist so that the write-access test can run."""
    return tuple(eligible) + tuple('data/area%02d' % i for i in range(plain_count))


# 9999 files and the marker: 10000 Copy entries, the most a package may list.
SMALL = Scenario('small', 'many small files',
                 _folders(['bin/win64', 'bin/lx64'] + ['plugins64/set%d' % i for i in range(8)], 90),
                 9999, 1 * KIB, 64 * KIB, 11, (('install', 25), ('update', 30)))
LARGE = Scenario('large', 'large files', _folders(['bin/win64', 'bin/lx64'], 18),
                 40, 16 * MIB, 64 * MIB, 12)
SCENARIOS = (SMALL, LARGE)

# A few files each, so that the smoke run exercises every path in seconds.
SMOKE_SCENARIOS = (
    Scenario('small', 'many small files (smoke)', _folders(['bin/win64', 'bin/lx64'], 4), 30, 1 * KIB, 64 * KIB, 21),
    Scenario('large', 'large files (smoke)', _folders(['bin/win64', 'bin/lx64'], 1), 3, 2 * MIB, 4 * MIB, 22),
)


@dataclass
class Package:
    folder: str
    files: List[Tuple[str, int]]   # relative path and size, in Copy-list order
    lines: List[str]                # the Copy lines of "wzs.dat"

    @property
    def files_folder(self):
        return os.path.join(self.folder, 'files')

    @property
    def total_size(self):
        return sum(size for _, size in self.files)

    @property
    def largest_size(self):
        return max(size for _, size in self.files)

    def write_description(self, update):
        """Writes "wzs.dat" for a fresh installation or for an update."""
        header = ['Update=%d' % (1 if update else 0), 'thisVersionFrom=1.0.0+', 'thisVersion=1.0.0',
                  'Mac=0', 'ClearLogFiles=0']
        with open(os.path.join(self.folder, 'wzs.dat'), 'w', newline='\r\n') as description:
            description.write('\n'.join(header + self.lines) + '\n')


def planned_size(scenario):
    """The packaged bytes without writing them, for the disk-space check."""
    sizes = random.Random(scenario.seed)
    return sum(sizes.randint(scenario.min_size, scenario.max_size) for _ in range(scenario.file_count))


def crc_text(crc):
    """Hexadecimal; a value with the top bit set as the negative number of the same pattern."""
    return '-%X' % (0x100000000 - crc) if crc >= 0x80000000 else '%X' % crc


def _write(package, path, data):
    target = os.path.join(package.files_folder, path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, 'wb') as packaged:
        packaged.write(data)
    package.files.append((path, len(data)))
    package.lines.append('Copy=0;%s;%s' % (path, crc_text(zlib.crc32(data))))


def build_package(scenario, folder):
    """Writes the packaged files and their Copy lines; the same scenario always
    gives the same names, sizes and bytes."""
    package = Package(folder, [], [])
    _write(package, MARKER_PATH, MARKER_CONTENT)
    sizes = random.Random(scenario.seed)
    content = random.Random(scenario.seed + 1000)
    for index in range(scenario.file_count):
        folder_name = scenario.folders[index % len(scenario.folders)]
        path = '%s/file%05d.dat' % (folder_name, index)
        _write(package, path, content.randbytes(sizes.randint(scenario.min_size, scenario.max_size)))
    return package
