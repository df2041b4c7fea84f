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
  - A missing file is a new terminal, not a broken one - C(exists) is false, C(state) is
    C(missing), and there are no findings.
  - Changes nothing, so it runs in check mode as well.
version_added: 1.2.0
author:
  - The setup authors <setup-maintainers@vorn.invalid> (!UNKNOWN)
extends_documentation_fragment:
  - netaccess.setup.common
notes:
  - A host without Python is read the same way, through a POSIX shell script over the connection
    (see M(netaccess.setup.setup_config)).
seealso:
  - module: netaccess.setup.setup_config
requirements:
  - the C(setup) program on the managed host, and Python or a POSIX shell there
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

- name: Stop where the form would refuse a value (a new terminal has no file yet)
  ansible.builtin.assert:
    that: setup_file.state != 'invalid'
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
state:
  description:
    - C(missing) when there is no file (a new terminal), C(valid) when the file has no findings,
      C(invalid) when it has.
  returned: success
  type: str
  choices: [missing, valid, invalid]
  sample: valid
findings:
  description:
    - The program's findings, one line each, as C(setup --check) writes them - each value the
      form would refuse and each change its save would make to the file. Empty when valid, and
      when the file is missing.
  returned: success
  type: list
  elements: str
  sample:
    - 'setup: /opt/term/config: field 4, Modem Port (1 or 2): "3" is not 1 or 2'
valid:
  description: True when the file exists and has no findings (C(state) is C(valid)).
  returned: success
  type: bool
  sample: false
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netaccess.setup.plugins.module_utils.setup_program import (
    INFO_ARGUMENT_SPEC, fail_with, info_state, program_path, read_values, run, stderr_lines)


def main():
    module = AnsibleModule(argument_spec=INFO_ARGUMENT_SPEC, supports_check_mode=True)
    path = module.params['path']
    program = program_path(module)

    # A missing file is a new terminal, not a broken one: nothing to read and nothing to check.
    exists = os.path.exists(path)
    values = None
    findings = []
    if exists:
        values = read_values(module, program, path)
        status, _, stderr = run(module, program, path, '--check')
        if status not in (0, 1):
            fail_with(module, status, stderr)
        findings = stderr_lines(stderr)
    state = info_state(exists, findings)
    module.exit_json(changed=False, exists=exists, state=state, values=values, findings=findings,
                     valid=state == 'valid')


if __name__ == '__main__':
    main()
