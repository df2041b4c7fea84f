"""The fleet test's measurements as a table: each way of making the same change, the hosts it ran
on, its wall time, the controller's CPU time, and that per host beyond what a run with no host
costs.

    fleet_report.py <runs folder> <hosts> <label>:<name>:<hosts of the run>...

Reads <label>.json (written by measure.py) for start and each label given.
"""

import json
import sys


def measured(runs, label):
    with open(f"{runs}/{label}.json", encoding="utf-8") as f:
        return json.load(f)


def main():
    runs, hosts, ways = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    start = measured(runs, "start")
    print(f"{f'{hosts} hosts, forks {hosts}':<28}{'hosts':>6}{'wall':>9}{'controller CPU':>16}"
          f"{'per host':>10}")
    print(f"{'no host (the start)':<28}{'':>6}{start['wall']:>7.2f} s{start['cpu']:>14.2f} s")
    for way in ways:
        label, name, count = way.rsplit(":", 2)
        count = int(count)
        run = measured(runs, label)
        per_host = (run["cpu"] - start["cpu"]) / count * 1000
        print(f"{name:<28}{count:>6}{run['wall']:>7.2f} s{run['cpu']:>14.2f} s{per_host:>7.0f} ms")


if __name__ == "__main__":
    main()
