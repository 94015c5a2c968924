"""Markdown tables and number formats of the benchmark's output."""

MIB = 1024 * 1024


def table(header, rows):
    """A Markdown table; numbers are right-aligned."""
    lines = ['| ' + ' | '.join(header) + ' |',
             '|' + '|'.join(':---' if column == 0 else '---:' for column in range(len(header))) + '|']
    lines += ['| ' + ' | '.join(row) + ' |' for row in rows]
    return '\n'.join(lines)


def seconds(value):
    return '%.2f' % value


def mebibytes(size_bytes):
    return '%.1f' % (size_bytes / MIB)


def ratio(value):
    return '%.2fx' % value


def calls(value):
    return '%.1f' % value


def verdict(met):
    return 'met' if met else 'NOT MET'
