"""Counting a run's system calls with strace, in a run of its own (tracing
slows a run down several times, so traced runs are never timed)."""
from .measure import RunFailed


def traced(argv, summary_path, environment=()):
    """argv run under `strace -f -c`, every process of it counted; the
    summary goes to summary_path. environment: NAME=VALUE settings for the
    traced command only, not for strace itself."""
    settings = [option for setting in environment for option in ('-E', setting)]
    return ['strace', '-f', '-c', '-o', summary_path] + settings + list(argv)


def total_calls(summary_path):
    """The number of calls on the summary's "total" line."""
    with open(summary_path) as summary:
        for line in summary:
            fields = line.split()
            if fields and fields[-1] == 'total':
                # % time, seconds, usecs/call, calls[, errors], "total"
                return int(fields[3])
    raise RunFailed('%s holds no total of system calls' % summary_path)
