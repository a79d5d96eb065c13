#Description: A command-line solution: arguments, logging, input and output files
"""A skeleton for a script that solves one task from the command line:
it reads an input file (or standard input), works on each line, and writes
the result to a file (or standard output)."""
import argparse
import logging
import sys


def solve(line):
    """Works on one line of input; replace with the real work."""
    return line.strip().upper()


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("input", nargs="?", help="input file (default: standard input)")
    parser.add_argument("-o", "--output", help="output file (default: standard output)")
    parser.add_argument("-v", "--verbose", action="store_true", help="log each step")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    logging.basicConfig(level=logging.DEBUG if args.verbose else logging.WARNING, format="%(levelname)s %(message)s")
    source = open(args.input, encoding="utf-8") if args.input else sys.stdin
    target = open(args.output, "w", encoding="utf-8") if args.output else sys.stdout
    count = 0
    with source, target:
        for line in source:
            target.write(solve(line) + "\n")
            count += 1
            logging.debug("line %d done", count)
    logging.info("%d lines", count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
