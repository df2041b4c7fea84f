#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: setup_info
short_description: Read a terminal's network-access config file and check it
description:
  - Reads the values of the file C(config) that the C(setup) program edits (C(setup --print))
    and checks it as the form would (C(setup --check)). Would every field pass, and would a save
    write the file back byte for byte?
  - Changes nothing, so it runs in check mode as well.
version_added: 1.2.0
author:
  - The setup authors <setup-maintainers@vorn.invalid> (!UNKNOWN)
options:
  path:
    description:
      - The config file to read.
    type: path
    required: true
  program:
    description:
      - The C(setup) program on the managed host, a name looked up in C(PATH) or a path.
      - The default finds the program under its installed name C(netaccess-setup), else C(setup).
    type: str
    default: setup
seealso:
  - module: netaccess.setup.setup_config
requirements:
  - the C(setup) program on the managed host
attributes:
  check_mode:
    description: It only reads, in check mode as in a real run.
    support: full
  diff_mode:
    description: It changes nothing.
    support: none
'''

EXAMPLES = r'''
- name: Read the terminal's settings
  netaccess.setup.setup_info:
    path: /opt/term/config
  register: setup_file

- name: Stop where the form would refuse a value
  ansible.builtin.assert:
    that: setup_file.valid
    fail_msg: "{{ setup_file.findings | join('; ') }}"

- name: Use a value
  ansible.builtin.debug:
    msg: "modem on port {{ setup_file['values']['modem-port'] }}"
  when: setup_file.exists
'''

RETURN = r'''
exists:
  description: Whether the file exists.
  returned: success
  type: bool
  sample: true
values:
  description:
    - All thirteen values, by field name in file order, as the form shows them (code page 437
      as UTF-8); None when there is no file.
    - Read with M(ansible.builtin.set_fact) or as C(result['values']), since C(result.values)
      is the method of a dictionary.
  returned: success
  type: dict
  sample:
    primary-number: "9,5551234"
    secondary-number: "9,5550199"
    tertiary-number: ""
    modem-port: "1"
    modem-speed: "2400"
    audio-monitor: "N"
    call-progress-monitor: "N"
    terminal-id: VT-0042-NORTH
    display-transactions: "N"
    inquiry-path: C:\VORN\INQUIRY.DAT
    response-path: C:\VORN\RESPONSE.DAT
    line-12: ""
    line-13: ""
findings:
  description:
    - The program's findings, one line each, as C(setup --check) writes them - each value the
      form would refuse and each change its save would make to the file. Empty when valid.
  returned: success
  type: list
  elements: str
  sample:
    - 'setup: /opt/term/config: field 4, Modem Port (1 or 2): "3" is not 1 or 2'
valid:
  description: True when there are no findings.
  returned: success
  type: bool
  sample: false
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netaccess.setup.plugins.module_utils.setup_program import (
    fail_with, program_path, read_values, run, stderr_lines)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type='path', required=True),
            program=dict(type='str', default='setup'),
        ),
        supports_check_mode=True,
    )
    path = module.params['path']
    program = program_path(module)

    exists = os.path.exists(path)
    values = read_values(module, program, path) if exists else None
    status, _, stderr = run(module, program, path, '--check')
    if status not in (0, 1):
        fail_with(module, status, stderr)
    findings = stderr_lines(stderr)
    module.exit_json(changed=False, exists=exists, values=values, findings=findings,
                     valid=status == 0)


if __name__ == '__main__':
    main()
