# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)
"""Runs the setup program on the managed host: every rule of the file and its fields is the
program's, so the modules only build its command lines and read its answers."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os

# YAML reads these unquoted as booleans, which is how a value like a switch's Y/N goes wrong.
_BOOLEAN_HINT = 'YAML reads yes, no, on, off, true and false unquoted as booleans'

# The fields whose values are whole numbers: an integer there is its digits. Any other field is
# text, where an integer cannot be trusted to hold the digits written: YAML 1.1 reads 05551234 as
# octal (1495708), 0x1F as hex (31), 12:30 as sexagesimal (750) and 1_000 as 1000.
NUMBER_FIELDS = ('modem-port', 'modem-speed')
_NUMBER_HINT = ('quote it as written (primary-number: "05551234"): YAML 1.1 reads a leading 0 '
                'as octal, 0x as hex, 12:30 as sexagesimal and drops _, so the digits that '
                'arrive need not be the ones written')

# The options of setup_config, the module's and the action plugin's alike.
CONFIG_ARGUMENT_SPEC = dict(
    path=dict(type='path', required=True),
    values=dict(type='dict', default={}),
    create=dict(type='bool', default=True),
    backup=dict(type='bool', default=False),
    rewrite=dict(type='bool', default=False),
    program=dict(type='str', default='setup'),
)
INFO_ARGUMENT_SPEC = dict(
    path=dict(type='path', required=True),
    program=dict(type='str', default='setup'),
)


def no_program_message(program):
    """The failure for a program that is not there."""
    if '/' in program:
        return 'program {0} is not an executable file'.format(program)
    return 'Failed to find required executable "{0}" on the host'.format(program)


def missing_file_message(path):
    """create=false on a missing file, in lineinfile's words."""
    return 'Destination {0} does not exist !'.format(path)


def missing_directory_message(directory):
    return 'Destination directory {0} does not exist'.format(directory)


# The name the program is installed under (by its package and by cmake --install): setup alone is
# too generic for a system's PATH. The default `setup` finds it, or a build's setup put in PATH.
INSTALLED_NAME = 'netaccess-setup'


def program_path(module):
    """The program named by the option `program`: a path as given, or a name looked up in PATH
    (for the default, setup, its installed name netaccess-setup first)."""
    program = module.params['program']
    if os.sep in program:
        program = os.path.expanduser(program)
        if not (os.path.isfile(program) and os.access(program, os.X_OK)):
            module.fail_json(msg=no_program_message(program))
        return program
    if program == 'setup':
        installed = module.get_bin_path(INSTALLED_NAME)
        if installed:
            return installed
    return module.get_bin_path(program, required=True)


def value_texts(values):
    """Each value as the text --set takes: (assignments, refusals). A whole number is taken as its
    digits for Modem Port and Modem Speed; anything else that is not text is refused, naming the
    field, since what YAML or an INI inventory made of it is not what was typed (9,5551234 read as
    a list, yes as a boolean, 05551234 as the octal 1495708)."""
    assignments = []
    refusals = []
    for name, value in values.items():
        name = str(name)
        reason = None
        if isinstance(value, bool):
            reason = 'is a boolean ({0}), not text: quote it; {1}'.format(value, _BOOLEAN_HINT)
        elif isinstance(value, int):
            if name in NUMBER_FIELDS:
                value = str(value)
            else:
                reason = 'is a whole number ({0}), not text: {1}'.format(value, _NUMBER_HINT)
        elif isinstance(value, float):
            reason = ('is a number with a fraction ({0}), whose digits may not be the ones written '
                      '(1.10 reads as 1.1): quote it'.format(value))
        elif value is None:
            reason = 'is null, not text: quote it ("" for an empty value)'
        elif isinstance(value, (list, tuple)):
            reason = ('is a list ({0}), not text: quote it (an INI inventory reads 9,5551234 as a '
                      'list)'.format(json.dumps(list(value))))
        elif isinstance(value, dict):
            reason = 'is a dictionary, not text: quote it'
        elif not isinstance(value, str):
            reason = 'is not text ({0}): quote it'.format(type(value).__name__)
        if reason:
            refusals.append('values: {0} {1}'.format(name, reason))
        else:
            assignments.append('{0}={1}'.format(name, value))
    return assignments, refusals


def set_arguments(assignments, dry_run=False, rewrite=False):
    """The arguments after --file=PATH of a --set that answers with the values after it."""
    options = ['--print'] + (['--dry-run'] if dry_run else []) + (['--rewrite'] if rewrite else [])
    # After "--" each NAME=VALUE is one, whatever the name: never an option.
    return options + ['--set', '--'] + list(assignments)


def set_answer(stdout):
    """--set --print's answer: (changed, the values' JSON text), changed None when it is neither
    changed nor unchanged."""
    answer, _, values = stdout.partition('\n')
    if answer not in ('changed', 'unchanged'):
        return None, values
    return answer == 'changed', values


def run(module, program, path, *args):
    """Runs the program on the file at `path`: (status, standard output, standard error)."""
    # --file=PATH: a path that begins with "-" is still a path. No expansion: a value holding
    # "~" or "$HOME" is stored as it is.
    return module.run_command([program, '--file=' + path] + list(args),
                              expand_user_and_vars=False)


def failure(status, stderr):
    """A failed run's result: the program's own lines as the message."""
    lines = stderr_lines(stderr)
    message = '\n'.join(lines) if lines else 'setup ended with status {0}'.format(status)
    return dict(msg=message, rc=status, stderr_lines=lines)


def fail_with(module, status, stderr, **result):
    """Fails the task with the program's own lines as the message."""
    result.update(failure(status, stderr))
    module.fail_json(**result)


def stderr_lines(stderr):
    return [line for line in stderr.splitlines() if line]


def values_from(text):
    """The JSON object --print writes, as a dictionary by field name in file order; ValueError
    when it is none."""
    values = json.loads(text)
    if not isinstance(values, dict):
        raise ValueError('not an object')
    return values


def parse_values(module, text):
    try:
        return values_from(text)
    except ValueError as error:
        module.fail_json(msg='the program wrote no values: {0}'.format(error), stdout=text)


def info_state(exists, findings):
    """What setup_info says of the file: missing (a new terminal), valid or invalid."""
    if not exists:
        return 'missing'
    return 'invalid' if findings else 'valid'


def read_values(module, program, path):
    """All values of the file, as --print gives them."""
    status, stdout, stderr = run(module, program, path, '--print')
    if status != 0:
        fail_with(module, status, stderr)
    return parse_values(module, stdout)


def value_lines(values):
    """One line per field, "terminal-id: VT-0001", for a diff. A value holding a control character
    is shown as a JSON string, so that each field stays one line."""
    if values is None:
        return ''
    lines = []
    for name, value in values.items():
        if any(ord(c) < 32 or ord(c) == 127 for c in value):
            value = json.dumps(value)
        lines.append('{0}: {1}\n'.format(name, value))
    return ''.join(lines)
