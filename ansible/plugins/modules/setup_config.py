#!/usr/bin/python
# Placeholder until the collection itself lands.
DOCUMENTATION = r"""
module: setup_config
short_description: Set values in a terminal's network-access settings file
description: Runs C(setup --set) on the file.
options:
  path:
    description: The file.
    required: true
    type: path
  values:
    description: Values by field name.
    type: dict
    default: {}
  program:
    description: The program.
    type: str
    default: setup
author: The setup authors
"""
import json

from ansible.module_utils.basic import AnsibleModule


def main():
    module = AnsibleModule(argument_spec=dict(path=dict(type="path", required=True),
                                              values=dict(type="dict", default={}),
                                              program=dict(type="str", default="setup")))
    p = module.params
    rc, out, err = module.run_command([p["program"], "-f", p["path"], "--set"] +
                                      ["%s=%s" % item for item in p["values"].items()])
    if rc != 0:
        module.fail_json(msg=err.strip(), rc=rc)
    changed = out.strip() == "changed"
    rc, out, err = module.run_command([p["program"], "-f", p["path"], "--print"], check_rc=True)
    module.exit_json(changed=changed, values=json.loads(out))


if __name__ == "__main__":
    main()
