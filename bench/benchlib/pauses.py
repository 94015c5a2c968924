"""The designed pauses of a run: measured by the preloaded sleep tally, and
the number of block-copy pauses to expect from the copied files' sizes as a
check of that measurement.

- Every run that is no simulation ends its delete step with a 2000 ms pause.
- The block copy pauses 1 ms after the 2nd, 5th, 8th ... 1 MiB block of each
  file, so a file of b blocks pauses (b + 1) // 3 times; a file that made no
  such pause (1 MiB or less) pauses once when rand() % 15 == 1, which is
  counted at its expected value of 1/15 per file.
"""
from dataclasses import dataclass

MIB = 1024 * 1024
SMALL_FILE_CHANCE = 1 / 15


@dataclass(frozen=True)
class Pauses:
    block_count: int
    block_seconds: float
    long_count: int
    long_seconds: float

    @property
    def seconds(self):
        return self.block_seconds + self.long_seconds


def read_tally(path):
    """The sleeps that the preloaded tally wrote at the program's exit."""
    with open(path) as tally:
        values = dict(field.split('=', 1) for field in tally.read().split())
    return Pauses(int(values['short_count']), float(values['short_seconds']),
                  int(values['long_count']), float(values['long_seconds']))


def expected_block_pauses(sizes):
    """Expected number of block-copy pauses for copies of files of these sizes."""
    count = 0.0
    for size in sizes:
        after_blocks = (-(-size // MIB) + 1) // 3
        count += after_blocks if after_blocks else SMALL_FILE_CHANCE
    return count
