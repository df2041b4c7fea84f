#!/usr/bin/python
# Placeholder until the collection itself lands.
DOCUMENTATION = r"""
module: setup_info
short_description: Read a terminal's network-access settings file
description: Runs C(setup --print) and C(setup --check) on the file.
options:
  path:
    description: The file.
    required: true
    type: path
  program:
    description: The program.
    type: str
    default: setup
author: The setup authors
"""
import json
import os

from ansible.module_utils.basic import AnsibleModule


def main():
    module = AnsibleModule(argument_spec=dict(path=dict(type="path", required=True),
                                              program=dict(type="str", default="setup")),
                           supports_check_mode=True)
    p = module.params
    if not os.path.exists(p["path"]):
        module.exit_json(exists=False, values=None, findings=[], valid=False)
    rc, out, err = module.run_command([p["program"], "-f", p["path"], "--print"], check_rc=True)
    values = json.loads(out)
    rc, out, err = module.run_command([p["program"], "-f", p["path"], "--check"])
    module.exit_json(exists=True, values=values, findings=err.splitlines(), valid=rc == 0)


if __name__ == "__main__":
    main()
