"""Reads what the fleet_results callback left: <folder>/<host>, the host's last result.

    fleet_results.py status <folder> <host>...   "<host> <status>" lines ("none": no result)
    fleet_results.py msg <folder> <host>         the result's msg
    fleet_results.py shell <folder> <host>...    the hosts whose task ran through the shell
"""

import json
import os
import sys


def result(folder, host):
    try:
        with open(os.path.join(folder, host), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return {"status": "none", "msg": ""}


def main():
    command, folder, hosts = sys.argv[1], sys.argv[2], sys.argv[3:]
    if command == "status":
        for host in hosts:
            print(host, result(folder, host)["status"])
    elif command == "shell":
        for host in hosts:
            if result(folder, host).get("shell"):
                print(host)
    elif command == "msg":
        print(result(folder, hosts[0])["msg"])
    else:
        sys.exit(f"fleet_results.py: unknown command {command}")


if __name__ == "__main__":
    main()
