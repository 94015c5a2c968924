"""Timing one child process through the childusage launcher: wall time, user
and system CPU and peak resident memory of the child and its waited-for
children."""
import statistics
import subprocess
from dataclasses import dataclass


@dataclass(frozen=True)
class Sample:
    wall: float       # seconds
    user: float       # seconds
    system: float     # seconds
    peak_kib: int     # largest resident set of the process tree, KiB

    def __add__(self, other):
        """Steps run one after another: times add up, the peak is the larger one."""
        return Sample(self.wall + other.wall, self.user + other.user, self.system + other.system,
                      max(self.peak_kib, other.peak_kib))


class RunFailed(Exception):
    pass


def run_measured(launcher, argv, cwd, output_path, env=None):
    """Runs argv with its output in output_path; returns its Sample and exit code."""
    result = subprocess.run([launcher, output_path] + list(argv), cwd=cwd, env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RunFailed('%s could not run %s: %s' % (launcher, argv[0], result.stderr.strip()))
    values = dict(field.split('=', 1) for field in result.stdout.split())
    sample = Sample(float(values['wall']), float(values['user']), float(values['sys']),
                    int(values['maxrss_kib']))
    return sample, int(values['status'])


def median_sample(samples):
    """The median of each measure on its own."""
    return Sample(statistics.median(s.wall for s in samples), statistics.median(s.user for s in samples),
                  statistics.median(s.system for s in samples),
                  int(statistics.median(s.peak_kib for s in samples)))
