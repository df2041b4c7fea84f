# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)

from __future__ import absolute_import, division, print_function
__metaclass__ = type

from ansible_collections.netaccess.setup.plugins.modules import setup_info


def check(args):
    return args == ['--check']


def test_a_valid_file(values_json, program, run_module, tmp_path):
    path = tmp_path / 'config'
    path.write_bytes(b'x\r\n')
    program.answer(lambda args: args == ['--print'], stdout=values_json(modem_port='2'))
    program.answer(check)
    ended = run_module(setup_info.main, dict(path=str(path)), check_mode=True)
    assert not ended.failed
    assert ended.result['exists'] is True and ended.result['valid'] is True
    assert ended.result['state'] == 'valid'
    assert ended.result['findings'] == []
    assert ended.result['values']['modem-port'] == '2'
    assert ended.result['changed'] is False


def test_findings_are_the_programs_lines(values_json, program, run_module, tmp_path):
    path = tmp_path / 'config'
    path.write_bytes(b'x\r\n')
    lines = ['setup: {0}: field 1, Primary Telco Number: "" is shorter than 7 characters'.format(
        path), 'setup: {0}: field 8, Terminal ID: "" is shorter than 12 characters'.format(path)]
    program.answer(lambda args: args == ['--print'], stdout=values_json())
    program.answer(check, status=1, stderr='\n'.join(lines) + '\n')
    ended = run_module(setup_info.main, dict(path=str(path)))
    assert ended.result['exists'] is True
    assert ended.result['findings'] == lines
    assert ended.result['valid'] is False and ended.result['state'] == 'invalid'


def test_a_missing_file_is_a_new_terminal_not_a_broken_one(program, run_module, tmp_path):
    # The program's --check would say the file cannot be read: it is not asked.
    program.answer(check, status=1, stderr='setup: config: cannot be read\n')
    ended = run_module(setup_info.main, dict(path=str(tmp_path / 'config')))
    assert not ended.failed
    assert ended.result['exists'] is False and ended.result['state'] == 'missing'
    assert ended.result['values'] is None
    assert ended.result['findings'] == []
    assert program.runs == []


def test_a_usage_error_fails(values_json, program, run_module, tmp_path):
    path = tmp_path / 'config'
    path.write_bytes(b'x\r\n')
    program.answer(lambda args: args == ['--print'], stdout=values_json())
    program.answer(check, status=2, stderr='setup: unrecognized option\n')
    ended = run_module(setup_info.main, dict(path=str(path)))
    assert ended.failed and ended.result['msg'] == 'setup: unrecognized option'
