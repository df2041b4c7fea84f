# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)
"""The action plugins' choice between the module and the shell, and the shell script itself, run
by this machine's /bin/sh with a stand-in for the program that answers as the program would."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import os
import subprocess

import pytest

from ansible.errors import AnsibleConnectionFailure
from ansible.plugins.action import ActionBase

from ansible_collections.netaccess.setup.plugins.plugin_utils import shell_setup

# The program's stand-in: --print the values, --set --print "changed" and the values, refusing
# modem-port=3 as the program does; each run's arguments appended to $RUNS.
FAKE_PROGRAM = r'''#!/bin/sh
printf '%s\n' "$*" >>"$RUNS"
for a; do
  case $a in
    modem-port=3) echo "setup: ${1#--file=}: field 4, Modem Port (1 or 2): \"3\" is not 1 or 2" >&2
                  exit 1 ;;
  esac
done
case " $* " in *" --set "*) echo changed ;; esac
echo '{"modem-port": "2"}'
'''


class Task(object):
    def __init__(self, args, check_mode=False, diff=False):
        self.args = args
        self.check_mode = check_mode
        self.diff = diff


class Shell(object):
    tmpdir = None


class Connection(object):
    _shell = Shell()


def action(monkeypatch, args, module_answer, check_mode=False, diff=False):
    """A setup_config action whose module answers module_answer (a dict, or an exception to
    raise) and whose commands run here."""
    monkeypatch.setattr(ActionBase, 'run', lambda self, tmp=None, task_vars=None: {})
    plugin = shell_setup.ConfigAction.__new__(shell_setup.ConfigAction)
    plugin._task = Task(args, check_mode, diff)
    plugin._connection = Connection()
    plugin._used_interpreter = '/usr/bin/python3'
    plugin.commands = []

    def execute_module(**kwargs):
        plugin.commands.append('module')
        if isinstance(module_answer, Exception):
            raise module_answer
        return dict(module_answer)

    def low_level(cmd, sudoable=True, in_data=None):
        plugin.commands.append(cmd)
        done = subprocess.run(['/bin/sh', '-c', cmd], input=in_data, capture_output=True,
                              check=False)
        return dict(rc=done.returncode, stdout=done.stdout.decode(), stderr=done.stderr.decode())

    def validate(argument_spec):
        params = dict((name, spec.get('default')) for name, spec in argument_spec.items())
        params.update(args)
        return None, params

    plugin._execute_module = execute_module
    plugin._remove_tmp_path = lambda path: None
    plugin._low_level_execute_command = low_level
    plugin.validate_argument_spec = validate
    plugin._remote_expand_user = lambda path: path
    return plugin


@pytest.fixture
def program(tmp_path, monkeypatch):
    path = tmp_path / 'setup'
    path.write_text(FAKE_PROGRAM)
    path.chmod(0o755)
    monkeypatch.setenv('RUNS', str(tmp_path / 'runs'))
    return str(path)


def runs(tmp_path):
    with open(str(tmp_path / 'runs')) as f:
        return [line.split(' ', 1)[1].rstrip('\n') for line in f]


NOT_FOUND = dict(failed=True, _ansible_parsed=False, rc=127, module_stdout='',
                 module_stderr='/bin/sh: 1: /usr/bin/python3: not found\n')


def test_a_host_with_python_gets_the_module(monkeypatch, tmp_path, program):
    answer = dict(changed=True, values={'modem-port': '2'})
    plugin = action(monkeypatch, dict(path=str(tmp_path / 'config'), program=program,
                                      values={'modem-port': 2}), answer)
    assert plugin.run(task_vars={}) == answer
    assert plugin.commands == ['module']


@pytest.mark.parametrize('answer', [
    # The module ran and failed: its failure is the task's.
    dict(failed=True, msg='setup: config: Permission denied', rc=1),
    # Python is there but broken: not taken for a host without it.
    dict(failed=True, _ansible_parsed=False, rc=1, module_stdout='',
         module_stderr='Fatal Python error: init_fs_encoding\n'),
])
def test_a_failing_module_is_no_host_without_python(monkeypatch, tmp_path, program, answer):
    plugin = action(monkeypatch, dict(path=str(tmp_path / 'config'), program=program,
                                      values={'modem-port': 2}), answer)
    assert plugin.run(task_vars={}) == answer
    assert plugin.commands == ['module']


@pytest.mark.parametrize('check_mode, diff', [(False, False), (True, True)])
def test_without_python_the_same_through_the_shell(monkeypatch, tmp_path, program, check_mode,
                                                   diff):
    config = tmp_path / 'config'
    config.write_bytes(b'old\r\n')
    plugin = action(monkeypatch, dict(path=str(config), program=program,
                                      values={'modem-port': 2}), NOT_FOUND, check_mode, diff)
    result = plugin.run(task_vars={})
    assert result['ansible_facts'] == {'netaccess_setup_python': False}
    assert result['changed'] is True and result['values'] == {'modem-port': '2'}
    assert ('diff' in result) == diff
    expected = ['--print'] if diff else []
    expected.append(' '.join(['--print'] + (['--dry-run'] if check_mode else []) +
                             ['--set', '--', 'modem-port=2']))
    assert runs(tmp_path) == expected


def test_rewrite_reaches_the_program_through_the_shell(monkeypatch, tmp_path, program):
    config = tmp_path / 'config'
    config.write_bytes(b'old\n')
    plugin = action(monkeypatch, dict(path=str(config), program=program, rewrite=True,
                                      values={'modem-port': 2}), NOT_FOUND, check_mode=True)
    result = plugin.run(task_vars={})
    assert result['rewritten'] == []
    assert runs(tmp_path) == ['--print --dry-run --rewrite --set -- modem-port=2']


def test_the_shell_fails_with_the_programs_lines(monkeypatch, tmp_path, program):
    config = tmp_path / 'config'
    config.write_bytes(b'old\r\n')
    plugin = action(monkeypatch, dict(path=str(config), program=program,
                                      values={'modem-port': 3}), NOT_FOUND)
    result = plugin.run(task_vars={'netaccess_setup_python': False})
    assert result['failed'] and result['rc'] == 1
    assert result['msg'] == 'setup: {0}: field 4, Modem Port (1 or 2): "3" is not 1 or 2'.format(
        config)
    # Told by the inventory: no module tried.
    assert 'module' not in plugin.commands


def test_a_backup_through_the_shell_is_a_copy_before_the_change(monkeypatch, tmp_path, program):
    config = tmp_path / 'config'
    config.write_bytes(b'old\r\n')
    plugin = action(monkeypatch, dict(path=str(config), program=program, backup=True,
                                      values={'modem-port': 2}), NOT_FOUND)
    result = plugin.run(task_vars={'netaccess_setup_python': 'false'})
    backup = result['backup_file']
    assert os.path.dirname(backup) == str(tmp_path) and backup.endswith('~')
    with open(backup, 'rb') as f:
        assert f.read() == b'old\r\n'


@pytest.mark.parametrize('interpreter_there', [True, False])
def test_a_broken_pipe_is_unreachable_only_where_the_interpreter_is_there(
        monkeypatch, tmp_path, program, interpreter_there):
    plugin = action(monkeypatch, dict(path=str(tmp_path / 'config'), program=program,
                                      values={'modem-port': 2}),
                    AnsibleConnectionFailure('Data could not be sent: Broken pipe'))
    plugin._used_interpreter = '/bin/sh' if interpreter_there else str(tmp_path / 'python3')
    if interpreter_there:
        with pytest.raises(AnsibleConnectionFailure):
            plugin.run(task_vars={})
    else:
        assert plugin.run(task_vars={})['changed'] is True


def test_info_through_the_shell_a_missing_file_is_a_new_terminal(monkeypatch, tmp_path, program):
    plugin = action(monkeypatch, dict(path=str(tmp_path / 'config'), program=program), NOT_FOUND)
    plugin.__class__ = shell_setup.InfoAction
    result = plugin.run(task_vars={})
    assert result['exists'] is False and result['state'] == 'missing'
    assert result['findings'] == [] and result['values'] is None
    assert not os.path.exists(str(tmp_path / 'runs'))


@pytest.mark.parametrize('path', [
    '/opt/term/config', '$HOME/config', '${HOME}/term/config', '$UNSET_HERE/config',
    '/a b/$(id)/`id`/*', '${a-b}/c', "it's/$HOME$HOME", '$', '${}', '',
])
def test_a_path_expands_its_variables_as_the_module_would_and_nothing_else(monkeypatch, path):
    monkeypatch.setenv('HOME', '/srv/term admin')
    monkeypatch.delenv('UNSET_HERE', raising=False)
    word = shell_setup.shell_words(path)
    done = subprocess.run(['/bin/sh', '-c', 'printf %s ' + word], capture_output=True,
                          check=True)
    assert done.stdout.decode() == os.path.expandvars(path)
