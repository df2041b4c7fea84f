# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)
"""Runs a module's main() in the test's process: its arguments given as Ansible gives them, the
program replaced by a table of answers, so that what is tested is the module's own handling of
its options and of the program's answers, not the program's rules."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common.text.converters import to_bytes

FIELDS = ('primary-number', 'secondary-number', 'tertiary-number', 'modem-port', 'modem-speed',
          'audio-monitor', 'call-progress-monitor', 'terminal-id', 'display-transactions',
          'inquiry-path', 'response-path', 'line-12', 'line-13')


def values_json(**changes):
    """--print's answer: all thirteen values, empty unless given (by field name, - as _)."""
    values = dict((name, '') for name in FIELDS)
    for name, value in changes.items():
        values[name.replace('_', '-')] = value
    return json.dumps(values, indent=2) + '\n'


class Ended(Exception):
    def __init__(self, failed, result):
        super(Ended, self).__init__(result.get('msg'))
        self.failed = failed
        self.result = result


class FakeProgram(object):
    """Answers each run of the program from `answers`: a list of (predicate on the arguments
    after --file=PATH, (status, stdout, stderr)), the first that matches; stdout or stderr may be
    a function of all the arguments. Records every run."""

    def __init__(self):
        self.answers = []
        self.runs = []
        # The names PATH lacks on the fake host; every other name is found in /bin.
        self.missing = set()

    def answer(self, predicate, status=0, stdout='', stderr=''):
        self.answers.append((predicate, (status, stdout, stderr)))

    def __call__(self, args, **kwargs):
        if len(args) < 2 or not args[1].startswith('--file='):
            # Another tool (a backup's copy asks lsattr for the file's flags): as if missing.
            return 127, '', ''
        self.runs.append(list(args))
        # Ansible would expand "~" and "$NAME" in every argument, values included.
        assert kwargs.get('expand_user_and_vars') is False
        for predicate, reply in self.answers:
            if predicate(args[2:]):
                # An answer may depend on the arguments (the file it names).
                return tuple(part(args) if callable(part) else part for part in reply)
        raise AssertionError('no answer for {0}'.format(args))

    def modes(self):
        """Each run's arguments after the program and --file=PATH, options before --set."""
        return [run[2:] for run in self.runs]


@pytest.fixture(name='values_json')
def values_json_fixture():
    return values_json


@pytest.fixture
def program(monkeypatch):
    fake = FakeProgram()
    monkeypatch.setattr(basic.AnsibleModule, 'run_command', fake)
    monkeypatch.setattr(basic.AnsibleModule, 'get_bin_path',
                        lambda self, arg, required=False, opt_dirs=None:
                        None if arg in fake.missing else '/bin/' + arg)
    return fake


@pytest.fixture
def run_module(monkeypatch):
    """run_module(main, args, check_mode=False, diff=False) -> Ended (failed, result)."""

    def exit_json(self, **result):
        raise Ended(False, result)

    def fail_json(self, **result):
        raise Ended(True, result)

    monkeypatch.setattr(basic.AnsibleModule, 'exit_json', exit_json)
    monkeypatch.setattr(basic.AnsibleModule, 'fail_json', fail_json)

    def run(main, args, check_mode=False, diff=False):
        args = dict(args, _ansible_check_mode=check_mode, _ansible_diff=diff)
        monkeypatch.setattr(basic, '_ANSIBLE_ARGS',
                            to_bytes(json.dumps({'ANSIBLE_MODULE_ARGS': args})))
        with pytest.raises(Ended) as ended:
            main()
        return ended.value

    return run
