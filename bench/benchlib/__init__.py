"""Pieces of the benchmark command bench/run."""
