"""The time a run spends in its designed pauses, estimated from the copied
files' sizes.

- Every run that is no simulation ends its delete step with a 2000 ms pause.
- The block copy pauses 1 ms after the 2nd, 5th, 8th ... 1 MiB block of each
  file, so a file of b blocks pauses (b + 1) // 3 times; a file that made no
  such pause (1 MiB or less) pauses once when rand() % 15 == 1, which is
  counted at its expected value of 1/15 per file.
- A requested 1 ms lasts longer on a real system (timer slack, wake-up); each
  pause is counted at the mean duration measured here for 1 ms sleeps.
"""
import time

MIB = 1024 * 1024
DELETE_STEP_PAUSE = 2.0
BLOCK_PAUSE_MS = 1
SMALL_FILE_CHANCE = 1 / 15


def measured_sleep(milliseconds=BLOCK_PAUSE_MS, repetitions=500):
    """Mean seconds that a sleep of the given length really takes here."""
    start = time.perf_counter()
    for _ in range(repetitions):
        time.sleep(milliseconds / 1000)
    return (time.perf_counter() - start) / repetitions


def block_pause_count(sizes):
    """Expected number of block-copy pauses for files of these sizes."""
    count = 0.0
    for size in sizes:
        blocks = -(-size // MIB)
        after_blocks = (blocks + 1) // 3
        count += after_blocks if after_blocks else SMALL_FILE_CHANCE
    return count


def designed_pauses(copied_sizes, with_delete_step, sleep_seconds):
    """Seconds of designed pauses in one run that copies files of these sizes."""
    return (DELETE_STEP_PAUSE if with_delete_step else 0.0) + block_pause_count(copied_sizes) * sleep_seconds
