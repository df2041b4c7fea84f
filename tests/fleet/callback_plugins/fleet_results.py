"""Each host's last result, for fleet_test.sh to read: <FLEET_RESULTS>/<host> holds a JSON object
with status (ok, changed, failed, unreachable or skipped) and msg. The default output leaves the
difference between ok and failed to its words; this says it in one field."""

import json
import os

from ansible.plugins.callback import CallbackBase

DOCUMENTATION = """
    name: fleet_results
    type: aggregate
    short_description: each host's last result as a JSON file
    description: Writes the status and msg of each host's last result into the folder FLEET_RESULTS.
"""


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "aggregate"
    CALLBACK_NAME = "fleet_results"
    CALLBACK_NEEDS_ENABLED = True

    def _write(self, result, status):
        folder = os.environ["FLEET_RESULTS"]
        os.makedirs(folder, exist_ok=True)
        res = result._result
        if status == "ok" and res.get("changed"):
            status = "changed"
        with open(os.path.join(folder, result._host.get_name()), "w", encoding="utf-8") as f:
            shell = (res.get("ansible_facts") or {}).get("netaccess_setup_python") is False
            json.dump({"status": status, "msg": str(res.get("msg", "")), "shell": shell}, f)

    def v2_runner_on_ok(self, result):
        self._write(result, "ok")

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._write(result, "failed")

    def v2_runner_on_unreachable(self, result):
        self._write(result, "unreachable")

    def v2_runner_on_skipped(self, result):
        self._write(result, "skipped")
