# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import os

import pytest

from ansible_collections.netaccess.setup.plugins.modules import setup_config


def reads(args):
    return args == ['--print']


def dry_run(args):
    return '--set' in args and '--dry-run' in args


def real_set(args):
    return '--set' in args and '--dry-run' not in args


@pytest.fixture
def config(tmp_path):
    path = tmp_path / 'config'
    path.write_bytes(b'old\r\n')
    return str(path)


@pytest.mark.parametrize('value, text', [
    ('VT-0001', 'VT-0001'),
    ('9,5551234', '9,5551234'),
    ('', ''),
    (u'C:\\VORN\\\u00c4.DAT', u'C:\\VORN\\\u00c4.DAT'),
])
def test_a_value_reaches_the_program_as_text(values_json, program, run_module, config, value, text):
    program.answer(real_set, stdout='changed\n' + values_json())
    ended = run_module(setup_config.main, dict(path=config, values={'inquiry-path': value}))
    assert not ended.failed, ended.result
    assert program.modes() == [['--print', '--set', '--', u'inquiry-path=' + text]]
    assert program.runs[0][:2] == ['/bin/netaccess-setup', '--file=' + config]


@pytest.mark.parametrize('name, value, text', [
    ('modem-speed', 2400, '2400'),
    ('modem-port', 2, '2'),
    ('modem-port', -7, '-7'),
])
def test_a_whole_number_is_its_digits_for_modem_port_and_speed(values_json, program, run_module,
                                                               config, name, value, text):
    program.answer(real_set, stdout='changed\n' + values_json())
    ended = run_module(setup_config.main, dict(path=config, values={name: value}))
    assert not ended.failed, ended.result
    assert program.modes() == [['--print', '--set', '--', name + '=' + text]]


# What YAML 1.1 made of a number written unquoted (05551234 octal, 0x1F hex, 12:30 sexagesimal,
# 1_000): the module only sees the integer, and none may reach a text field.
@pytest.mark.parametrize('name, value', [
    ('primary-number', 1495708),
    ('secondary-number', 83),
    ('terminal-id', 31),
    ('tertiary-number', 750),
    ('inquiry-path', 1000),
    ('line-13', 5551234),
])
def test_a_whole_number_for_a_text_field_is_refused_naming_it(program, run_module, config, name,
                                                              value):
    ended = run_module(setup_config.main, dict(path=config, values={name: value}))
    assert ended.failed
    message = ended.result['msg']
    assert message.startswith('values: {0} is a whole number ({1}), not text: '.format(name, value))
    for words in ('quote it as written (primary-number: "05551234")', 'octal', 'hex',
                  'sexagesimal', '_'):
        assert words in message
    assert program.runs == []


@pytest.mark.parametrize('value, words', [
    ([9, 5551234], ['a list', '[9, 5551234]', 'quote it']),
    ({'a': 1}, ['a dictionary', 'quote it']),
    (True, ['a boolean', 'True', 'quote it', 'yes, no']),
    (False, ['a boolean', 'False']),
    (None, ['null', 'quote it', '""']),
    (1.1, ['a fraction', '1.1', 'quote it']),
])
def test_a_value_that_is_not_text_is_refused_naming_the_field(program, run_module, config, value,
                                                               words):
    ended = run_module(setup_config.main,
                       dict(path=config, values={'terminal-id': 'VT-0001-ABCDEF',
                                                 'primary-number': value}))
    assert ended.failed
    assert ended.result['msg'].startswith('values: primary-number is ')
    for word in words:
        assert word in ended.result['msg']
    assert program.runs == []


def test_every_value_refused_is_named_at_once(program, run_module, config):
    ended = run_module(setup_config.main,
                       dict(path=config, values={'modem-port': [1], 'audio-monitor': True}))
    assert ended.failed
    assert ended.result['msg'].splitlines() == [
        'values: modem-port is a list ([1]), not text: quote it (an INI inventory reads '
        '9,5551234 as a list)',
        'values: audio-monitor is a boolean (True), not text: quote it; YAML reads yes, no, on, '
        'off, true and false unquoted as booleans']


@pytest.mark.parametrize('check_mode, diff, expected', [
    (False, False, [['--print', '--set', '--', 'modem-port=2']]),
    (True, False, [['--print', '--dry-run', '--set', '--', 'modem-port=2']]),
    (False, True, [['--print'], ['--print', '--set', '--', 'modem-port=2']]),
    (True, True, [['--print'], ['--print', '--dry-run', '--set', '--', 'modem-port=2']]),
])
def test_check_mode_is_the_dry_run_and_diff_reads_the_values_before(values_json, 
        program, run_module, config, check_mode, diff, expected):
    program.answer(reads, stdout=values_json(modem_port='1', line_13='kept'))
    program.answer(lambda args: '--set' in args,
                   stdout='changed\n' + values_json(modem_port='2', line_13='kept'))
    ended = run_module(setup_config.main, dict(path=config, values={'modem-port': 2}),
                       check_mode=check_mode, diff=diff)
    assert not ended.failed, ended.result
    assert program.modes() == expected
    assert ended.result['changed'] is True
    assert ended.result['values']['modem-port'] == '2'
    assert ended.result['values']['line-13'] == 'kept'
    assert ('diff' in ended.result) == diff
    with open(config, 'rb') as f:
        assert f.read() == b'old\r\n'


def test_unchanged_is_not_changed(values_json, program, run_module, config):
    program.answer(real_set, stdout='unchanged\n' + values_json(modem_port='2'))
    ended = run_module(setup_config.main, dict(path=config, values={'modem-port': '2'}))
    assert ended.result['changed'] is False
    assert ended.result['values']['modem-port'] == '2'


def test_the_diff_is_one_line_per_field(values_json, program, run_module, config):
    program.answer(reads, stdout=values_json(terminal_id='UNASSIGNED-ID', line_12='a\x1bb'))
    program.answer(real_set, stdout='changed\n' + values_json(terminal_id='VT-0001-ABCDEF',
                                                              line_12='a\x1bb'))
    ended = run_module(setup_config.main,
                       dict(path=config, values={'terminal-id': 'vt-0001-abcdef'}), diff=True)
    diff = ended.result['diff']
    before = diff['before'].splitlines()
    after = diff['after'].splitlines()
    assert len(before) == len(after) == 13
    assert before[7] == 'terminal-id: UNASSIGNED-ID'
    assert after[7] == 'terminal-id: VT-0001-ABCDEF'
    assert after[0] == 'primary-number: '
    # A control character would break the line: the value is shown as a JSON string.
    assert after[11] == 'line-12: "a\\u001bb"'
    assert diff['before_header'] == config + ' (values)'


def test_a_missing_file_is_made_and_its_diff_starts_from_nothing(values_json, program, run_module, tmp_path):
    path = str(tmp_path / 'config')
    program.answer(dry_run, stdout='changed\n' + values_json(modem_port='2'))
    ended = run_module(setup_config.main, dict(path=path, values={'modem-port': '2'}),
                       check_mode=True, diff=True)
    assert ended.result['changed'] is True
    assert ended.result['diff']['before'] == ''
    assert 'modem-port: 2\n' in ended.result['diff']['after']
    # Nothing reads a file that is not there.
    assert program.modes() == [['--print', '--dry-run', '--set', '--', 'modem-port=2']]


@pytest.mark.parametrize('check_mode', [False, True])
def test_create_false_fails_on_a_missing_file_as_lineinfile_does(program, run_module, tmp_path,
                                                                 check_mode):
    path = str(tmp_path / 'config')
    ended = run_module(setup_config.main,
                       dict(path=path, values={'modem-port': '2'}, create=False),
                       check_mode=check_mode)
    assert ended.failed
    assert ended.result['rc'] == 257
    assert ended.result['msg'] == 'Destination {0} does not exist !'.format(path)
    assert program.runs == []


def test_a_missing_directory_fails_before_the_program_runs(values_json, program, run_module,
                                                            tmp_path):
    path = str(tmp_path / 'no' / 'config')
    ended = run_module(setup_config.main, dict(path=path, values={'modem-port': '2'}))
    assert ended.failed
    assert 'directory' in ended.result['msg'] and str(tmp_path / 'no') in ended.result['msg']
    assert program.runs == []

    # In check mode a task before may make it: the dry run answers for a missing file in a
    # directory that exists, and its lines name the file.
    program.answer(lambda args: dry_run(args) and 'modem-port=2' in args,
                   stdout='changed\n' + values_json(modem_port='2'))
    ended = run_module(setup_config.main, dict(path=path, values={'modem-port': '2'}),
                       check_mode=True)
    assert not ended.failed and ended.result['changed'] is True
    stand_in = program.runs[-1][1][len('--file='):]
    assert os.path.basename(stand_in) == 'config' and not os.path.exists(stand_in)
    assert os.path.isdir(os.path.dirname(stand_in))


    # The program's refusal names the file, not the stand-in.
    program.answers[:] = []
    program.answer(dry_run, status=1, stderr=lambda args: 'setup: {0}: field 4, Modem Port (1 or '
                   '2): "3" is not 1 or 2\n'.format(args[1][len('--file='):]))
    ended = run_module(setup_config.main, dict(path=path, values={'modem-port': '3'}),
                       check_mode=True)
    assert ended.failed
    assert ended.result['msg'] == (
        'setup: {0}: field 4, Modem Port (1 or 2): "3" is not 1 or 2'.format(path))


@pytest.mark.parametrize('check_mode', [False, True])
def test_a_refusal_fails_with_the_programs_own_lines(program, run_module, config, check_mode):
    lines = ['setup: {0}: field 4, Modem Port (1 or 2): "3" is not 1 or 2'.format(config),
             'setup: {0}: the lines end in LF only'.format(config)]
    program.answer(lambda args: '--set' in args, status=1, stderr='\n'.join(lines) + '\n')
    ended = run_module(setup_config.main, dict(path=config, values={'modem-port': '3'}),
                       check_mode=check_mode)
    assert ended.failed
    assert ended.result['msg'] == '\n'.join(lines)
    assert ended.result['rc'] == 1
    assert ended.result['stderr_lines'] == lines


def test_an_answer_that_is_neither_changed_nor_unchanged_fails(program, run_module, config):
    program.answer(real_set, stdout='maybe\n{}')
    assert run_module(setup_config.main, dict(path=config, values={'modem-port': '2'})).failed


def backups(config):
    directory, name = os.path.split(config)
    return sorted(f for f in os.listdir(directory) if f != name)


def test_a_backup_is_made_only_when_the_file_changes(values_json, program, run_module, config):
    program.answer(dry_run, stdout='changed\n' + values_json())
    program.answer(real_set, stdout='changed\n' + values_json())
    ended = run_module(setup_config.main,
                       dict(path=config, values={'modem-port': '2'}, backup=True))
    made = backups(config)
    assert len(made) == 1 and made[0].startswith('config.')
    assert ended.result['backup_file'] == os.path.join(os.path.dirname(config), made[0])
    with open(ended.result['backup_file'], 'rb') as f:
        assert f.read() == b'old\r\n'
    assert [m[1] for m in program.modes()] == ['--dry-run', '--set']


@pytest.mark.parametrize('dry, real, check_mode', [
    ('unchanged', 'unchanged', False),
    # Another run set the value between the dry run and this one: the copy is no backup.
    ('changed', 'unchanged', False),
    ('changed', 'changed', True),
])
def test_no_backup_is_left_when_nothing_changes(values_json, program, run_module, config, dry, real,
                                                check_mode):
    program.answer(dry_run if not check_mode else (lambda args: False),
                   stdout=dry + '\n' + values_json())
    program.answer(lambda args: '--set' in args, stdout=real + '\n' + values_json())
    ended = run_module(setup_config.main,
                       dict(path=config, values={'modem-port': '2'}, backup=True),
                       check_mode=check_mode)
    assert not ended.failed
    assert 'backup_file' not in ended.result
    assert backups(config) == []


def test_no_backup_is_left_when_the_program_refuses(values_json, program, run_module, config):
    program.answer(dry_run, stdout='changed\n' + values_json())
    program.answer(real_set, status=1, stderr='setup: config: refused\n')
    ended = run_module(setup_config.main,
                       dict(path=config, values={'modem-port': '2'}, backup=True))
    assert ended.failed
    assert backups(config) == []


def test_no_values_read_the_file_and_write_nothing(values_json, program, run_module, config, tmp_path):
    program.answer(reads, stdout=values_json(modem_port='1'))
    ended = run_module(setup_config.main, dict(path=config), diff=True)
    assert ended.result['changed'] is False
    assert ended.result['values']['modem-port'] == '1'
    assert ended.result['diff']['before'] == ended.result['diff']['after']
    assert program.modes() == [['--print']]

    missing = str(tmp_path / 'missing')
    ended = run_module(setup_config.main, dict(path=missing))
    assert ended.result == dict(changed=False, values=None)
    assert not os.path.exists(missing)


def test_an_unreadable_file_fails_with_the_programs_line(program, run_module, config):
    program.answer(reads, status=1, stderr='setup: {0}: Permission denied\n'.format(config))
    ended = run_module(setup_config.main, dict(path=config, values={'modem-port': '2'}),
                       diff=True)
    assert ended.failed
    assert ended.result['msg'] == 'setup: {0}: Permission denied'.format(config)


def test_the_program_is_looked_up_or_taken_as_a_path(values_json, program, run_module, config, tmp_path):
    program.answer(real_set, stdout='unchanged\n' + values_json())
    # The default: the installed name, else a build's setup in PATH.
    run_module(setup_config.main, dict(path=config, values={'modem-port': '2'}))
    assert program.runs[-1][0] == '/bin/netaccess-setup'
    program.missing.add('netaccess-setup')
    run_module(setup_config.main, dict(path=config, values={'modem-port': '2'}))
    assert program.runs[-1][0] == '/bin/setup'
    run_module(setup_config.main, dict(path=config, values={'modem-port': '2'}, program='setup2'))
    assert program.runs[-1][0] == '/bin/setup2'

    own = tmp_path / 'bin-setup'
    own.write_text(u'#!/bin/sh\n')
    own.chmod(0o755)
    run_module(setup_config.main, dict(path=config, values={'modem-port': '2'},
                                       program=str(own)))
    assert program.runs[-1][0] == str(own)

    own.chmod(0o644)
    ended = run_module(setup_config.main, dict(path=config, values={'modem-port': '2'},
                                               program=str(own)))
    assert ended.failed and 'not an executable file' in ended.result['msg']


@pytest.mark.parametrize('check_mode, backup, expected', [
    (False, False, [['--print', '--rewrite', '--set', '--', 'modem-port=2']]),
    (True, False, [['--print', '--dry-run', '--rewrite', '--set', '--', 'modem-port=2']]),
    (False, True, [['--print', '--dry-run', '--rewrite', '--set', '--', 'modem-port=2'],
                   ['--print', '--rewrite', '--set', '--', 'modem-port=2']]),
])
def test_rewrite_passes_rewrite_and_returns_what_it_dropped(values_json, program, run_module,
                                                            config, check_mode, backup, expected):
    dropped = 'setup: {0}: rewritten: the LF line ends became CR LF; field 1 held the whole file'
    program.answer(lambda args: '--set' in args, stdout='changed\n' + values_json(modem_port='2'),
                   stderr=dropped.format(config) + '\n')
    ended = run_module(setup_config.main,
                       dict(path=config, values={'modem-port': 2}, rewrite=True, backup=backup),
                       check_mode=check_mode)
    assert not ended.failed, ended.result
    assert program.modes() == expected
    assert ended.result['changed'] is True
    assert ended.result['rewritten'] == [dropped.format(config)]
    assert ('backup_file' in ended.result) == backup


def test_without_rewrite_nothing_says_rewritten(values_json, program, run_module, config):
    program.answer(real_set, stdout='changed\n' + values_json())
    ended = run_module(setup_config.main, dict(path=config, values={'modem-port': 2}))
    assert 'rewritten' not in ended.result
    assert '--rewrite' not in program.modes()[0]
