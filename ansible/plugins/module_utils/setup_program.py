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
            module.fail_json(msg='program {0} is not an executable file'.format(program))
        return program
    if program == 'setup':
        installed = module.get_bin_path(INSTALLED_NAME)
        if installed:
            return installed
    return module.get_bin_path(program, required=True)


def value_texts(values):
    """Each value as the text --set takes: (assignments, refusals). A whole number is taken as its
    digits; anything else that is not text is refused, naming the field, since what YAML or an INI
    inventory made of it is not what was typed (9,5551234 read as a list, yes as a boolean)."""
    assignments = []
    refusals = []
    for name, value in values.items():
        name = str(name)
        reason = None
        if isinstance(value, bool):
            reason = 'is a boolean ({0}), not text: quote it; {1}'.format(value, _BOOLEAN_HINT)
        elif isinstance(value, int):
            value = str(value)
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


def run(module, program, path, *args):
    """Runs the program on the file at `path`: (status, standard output, standard error)."""
    # --file=PATH: a path that begins with "-" is still a path. No expansion: a value holding
    # "~" or "$HOME" is stored as it is.
    return module.run_command([program, '--file=' + path] + list(args),
                              expand_user_and_vars=False)


def fail_with(module, status, stderr, **result):
    """Fails the task with the program's own lines as the message."""
    lines = stderr_lines(stderr)
    message = '\n'.join(lines) if lines else 'setup ended with status {0}'.format(status)
    module.fail_json(msg=message, rc=status, stderr_lines=lines, **result)


def stderr_lines(stderr):
    return [line for line in stderr.splitlines() if line]


def parse_values(module, text):
    """The JSON object --print writes, as a dictionary by field name in file order."""
    try:
        values = json.loads(text)
    except ValueError as error:
        module.fail_json(msg='the program wrote no values: {0}'.format(error), stdout=text)
    if not isinstance(values, dict):
        module.fail_json(msg='the program wrote no values', stdout=text)
    return values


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
