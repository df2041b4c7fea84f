"""The fleet test's measurements as a table: each way of making the same change, its wall time,
the controller's CPU time, and that per host beyond what a run with no host costs.

    fleet_report.py <runs folder> <hosts>

Reads <label>.json (written by measure.py) for start, converge, lineinfile and copy.
"""

import json
import sys


def measured(runs, label):
    with open(f"{runs}/{label}.json", encoding="utf-8") as f:
        return json.load(f)


def main():
    runs, hosts = sys.argv[1], int(sys.argv[2])
    start = measured(runs, "start")
    print(f"{f'{hosts} hosts, forks {hosts}':<24}{'wall':>8}{'controller CPU':>16}{'per host':>10}")
    print(f"{'no host (the start)':<24}{start['wall']:>6.2f} s{start['cpu']:>14.2f} s")
    for label, name in (("converge", "setup_config"), ("lineinfile", "lineinfile"), ("copy", "copy")):
        run = measured(runs, label)
        per_host = (run["cpu"] - start["cpu"]) / hosts * 1000
        print(f"{name:<24}{run['wall']:>6.2f} s{run['cpu']:>14.2f} s{per_host:>7.0f} ms")


if __name__ == "__main__":
    main()
