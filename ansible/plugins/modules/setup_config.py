#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: setup_config
short_description: Set values in a terminal's network-access config file
description:
  - Sets the values of named fields in the file C(config) that the C(setup) program edits,
    as if an operator typed them into its form, and leaves every other value and line as the
    file holds it.
  - Every rule is the program's own, run on the managed host with C(setup --set). Letters
    become capitals, trailing blanks are dropped, each value must pass its field's check, all
    values or none are stored, and the file is written only when a value changes. The program
    refuses a file whose save would lose what it was not asked to change (line ends other than
    CR LF, more than thirteen lines, text after Ctrl-Z, NUL bytes); the task then fails with the
    program's lines and the file stays as it was.
  - The read, change and save run under the program's lock on the file, so runs at the same
    time, and an operator's form open on the same file, all keep their values.
version_added: 1.2.0
author:
  - The setup authors <setup-maintainers@vorn.invalid> (!UNKNOWN)
options:
  path:
    description:
      - The config file to change.
    type: path
    required: true
  values:
    description:
      - The values to set, a dictionary by the program's field names
        (C(primary-number), C(secondary-number), C(tertiary-number), C(modem-port),
        C(modem-speed), C(audio-monitor), C(call-progress-monitor), C(terminal-id),
        C(display-transactions), C(inquiry-path), C(response-path)).
      - Each value is text. A whole number is taken as its digits (C(2400)). A list, a
        dictionary, a boolean, a null or a number with a fraction is refused, naming the field,
        and is to be quoted. YAML reads C(yes), C(no), C(on), C(off), C(true) and C(false) unquoted as
        booleans, a number with a leading zero as octal, and an INI inventory reads
        C(9,5551234) as a list (in a YAML flow mapping the comma ends the value).
      - With no values nothing is written, and a missing file is not made.
    type: dict
    default: {}
  create:
    description:
      - Make the file if it is missing, as the form's save would make it (the values given,
        every other field empty).
      - If C(false), a missing file fails the task, as M(ansible.builtin.lineinfile) does.
      - The directory must exist (in check mode it may be missing, as a task before this one
        would make it; the dry run then answers for a missing file).
    type: bool
    default: true
  backup:
    description:
      - Make a copy of the file beside it, with the time in its name, before it is changed.
    type: bool
    default: false
  program:
    description:
      - The C(setup) program on the managed host, a name looked up in C(PATH) or a path.
      - The default finds the program under its installed name C(netaccess-setup), else C(setup).
    type: str
    default: setup
notes:
  - Check mode runs the program's dry run (C(--set --dry-run)), which does everything but
    write, so C(changed) is what a real run would report and nothing is written.
  - "Diff mode shows the file's values before and after, one line per field
    (C(terminal-id: VT-0001))."
seealso:
  - module: netaccess.setup.setup_info
requirements:
  - the C(setup) program on the managed host
attributes:
  check_mode:
    description: The dry run of the program, which writes nothing; C(changed) is what a real run would report.
    support: full
  diff_mode:
    description: The file's values before and after, one line per field.
    support: full
'''

EXAMPLES = r'''
- name: Give the terminal its ID and telephone number
  netaccess.setup.setup_config:
    path: /opt/term/config
    values:
      terminal-id: VT-0042-NORTH
      primary-number: "9,5551234"
      modem-speed: 2400
      audio-monitor: "N"

- name: Values from the inventory, quoted so that each stays text
  netaccess.setup.setup_config:
    path: /opt/term/config
    values:
      terminal-id: "{{ setup_terminal_id }}"
      primary-number: "{{ setup_primary_number }}"
    backup: true
  register: setup_result

- name: Change an existing file only, never make one
  netaccess.setup.setup_config:
    path: /opt/term/config
    values:
      modem-port: 2
    create: false
    program: /usr/local/bin/setup
'''

RETURN = r'''
values:
  description:
    - All thirteen values of the file after the run (in check mode, as a real run would leave
      them), by field name in file order, C(line-12) and C(line-13) included.
    - None when no values were given and there is no file.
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
backup_file:
  description: The copy of the file made before it was changed.
  returned: changed and I(backup=true) and the file existed
  type: str
  sample: /opt/term/config.2041.2027-01-02@03:04:05~
diff:
  description: In diff mode, the values before and after, one line per field.
  returned: success, in diff mode
  type: dict
  sample:
    before: "terminal-id: UNASSIGNED-ID\n"
    after: "terminal-id: VT-0042-NORTH\n"
rc:
  description: The program's exit status, when it failed.
  returned: failure
  type: int
  sample: 1
stderr_lines:
  description: The program's lines on standard error, when it failed (also in C(msg)).
  returned: failure
  type: list
  elements: str
  sample:
    - 'setup: /opt/term/config: field 4, Modem Port (1 or 2): "3" is not 1 or 2'
'''

import os
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netaccess.setup.plugins.module_utils.setup_program import (
    fail_with, parse_values, program_path, read_values, run, value_lines, value_texts)


def set_values(module, program, path, assignments, dry_run):
    """Runs --set with --print: (status, standard error, changed, the values after); changed and
    the values are None when the program refused."""
    options = ['--print'] + (['--dry-run'] if dry_run else [])
    # After "--" each NAME=VALUE is one, whatever the name: never an option.
    status, stdout, stderr = run(module, program, path,
                                 *(options + ['--set', '--'] + assignments))
    if status != 0:
        return status, stderr, None, None
    answer, _, values = stdout.partition('\n')
    if answer not in ('changed', 'unchanged'):
        module.fail_json(msg='the program said neither changed nor unchanged', stdout=stdout)
    return status, stderr, answer == 'changed', parse_values(module, values)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type='path', required=True),
            values=dict(type='dict', default={}),
            create=dict(type='bool', default=True),
            backup=dict(type='bool', default=False),
            program=dict(type='str', default='setup'),
        ),
        supports_check_mode=True,
    )
    path = module.params['path']

    assignments, refusals = value_texts(module.params['values'])
    if refusals:
        module.fail_json(msg='\n'.join(refusals))

    exists = os.path.exists(path)
    stand_in = None
    if not exists:
        if not module.params['create']:
            module.fail_json(rc=257, msg='Destination {0} does not exist !'.format(path))
        directory = os.path.dirname(path) or '.'
        if not os.path.isdir(directory):
            if not module.check_mode:
                module.fail_json(msg='Destination directory {0} does not exist'.format(directory))
            # In check mode a task before this one may be the one that makes the directory: the
            # dry run answers for a missing file in a directory that exists.
            stand_in = tempfile.mkdtemp(dir=module.tmpdir)

    program = program_path(module)
    result = dict(changed=False)
    before = read_values(module, program, path) if exists and module._diff else None

    if not assignments:
        if before is None and exists:
            before = read_values(module, program, path)
        after = result['values'] = before
    else:
        backup_file = None
        if module.params['backup'] and exists and not module.check_mode:
            if set_values(module, program, path, assignments, dry_run=True)[2]:
                backup_file = module.backup_local(path)
        target = os.path.join(stand_in, os.path.basename(path) or 'config') if stand_in else path
        status, stderr, changed, after = set_values(module, program, target, assignments,
                                                    dry_run=module.check_mode)
        if stand_in:
            stderr = stderr.replace(target, path)
        # A copy of a file that was not changed after all (refused, or already set by another
        # run in between) is no backup.
        if backup_file and not changed:
            os.unlink(backup_file)
        if status != 0:
            fail_with(module, status, stderr)
        if backup_file and changed:
            result['backup_file'] = backup_file
        result['changed'] = changed
        result['values'] = after

    if module._diff:
        result['diff'] = dict(before=value_lines(before), after=value_lines(after),
                              before_header='{0} (values)'.format(path),
                              after_header='{0} (values)'.format(path))
    module.exit_json(**result)


if __name__ == '__main__':
    main()
