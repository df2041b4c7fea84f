# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)
"""The collection's modules for a host without Python: an action plugin on the controller that
runs the module where the host has Python, and otherwise does what the module does with one
POSIX shell script over the connection that runs the program. Every rule is still the
program's: the script only runs it and reports each run's output and status, and the answers
are read as the module reads them."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import posixpath
import re

from ansible.errors import AnsibleActionFail, AnsibleConnectionFailure
from ansible.module_utils.common.text.converters import to_bytes
from ansible.module_utils.parsing.convert_bool import boolean
from ansible.module_utils.six.moves import shlex_quote
from ansible.plugins.action import ActionBase

from ansible_collections.netaccess.setup.plugins.module_utils.setup_program import (
    CONFIG_ARGUMENT_SPEC, INFO_ARGUMENT_SPEC, failure, info_state, missing_directory_message,
    missing_file_message, no_program_message, set_answer, set_arguments, stderr_lines,
    value_lines, value_texts, values_from)

# The variable (or the fact this plugin sets once it found no Python) that says a host has none:
# its tasks then go straight to the shell.
PYTHON_VARIABLE = 'netaccess_setup_python'

# The line after each step of the script: its name and its status (or what it made). --print's
# JSON and --set's answer never hold a line that begins with "#".
_MARK_LINE = re.compile(r'^#netaccess\.setup (\S+) ?(.*)$', re.M)

_SCRIPT_HEAD = r'''p=%(path)s
prog=%(program)s
t=
b=
mark() { printf '\n#netaccess.setup %%s %%s\n' "$1" "$2"; }
case $prog in
  */*) [ -f "$prog" ] && [ -x "$prog" ] || { mark program 1; exit 0; } ;;
  *) command -v "$prog" >/dev/null 2>&1 || { mark program 1; exit 0; } ;;
esac
mark path "$p"
case $p in */*) d=${p%%/*}; d=${d:-/} ;; *) d=. ;; esac
if [ -e "$p" ]; then state=exists; elif [ -d "$d" ]; then state=missing; else state=nodir; fi
mark state "$state"
'''

# Each step runs only if the one before went well; a step that fails ends the script, so that
# standard error holds that step's lines alone.
_PRINT = r'''if [ "$state" = exists ]; then
  "$prog" --file="$p" --print </dev/null || { mark print $?; exit 0; }
  mark print 0
fi
'''


# $NAME and ${NAME}, as the module's path option expands them on the host (a name that is not
# set stays as written).
_VARIABLE = re.compile(r'\$(\w+|\{[^}]*\})')


def shell_words(text):
    """`text` as one shell word that expands $NAME and ${NAME} as the module would, and nothing
    else: no command, no pattern, no other expansion."""
    words = []
    for number, part in enumerate(_VARIABLE.split(text)):
        if number % 2 == 0:
            if part:
                words.append(shlex_quote(part))
            continue
        name = part.strip('{}')
        if re.match(r'^[A-Za-z_][A-Za-z0-9_]*$', name):
            # Unset, it stays as written: "$" and "}" escaped in the word after "-".
            words.append('"${%s-\\$%s}"' % (name, part.replace('}', '\\}')))
        else:
            words.append(shlex_quote('$' + part))
    return ''.join(words) or "''"


class ShellAction(ActionBase):
    """The action of a module of this collection: run the module, or, on a host without Python,
    its script."""

    MODULE = None
    ARGUMENT_SPEC = None

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        result = super(ShellAction, self).run(tmp, task_vars)
        del tmp
        facts = task_vars.get('ansible_facts') or {}
        if boolean(task_vars.get(PYTHON_VARIABLE, facts.get(PYTHON_VARIABLE, True)), strict=False):
            try:
                answer = self._execute_module(module_name=self.MODULE,
                                              module_args=dict(self._task.args),
                                              task_vars=task_vars)
            except AnsibleConnectionFailure:
                # Piped to an interpreter that is not there, the module is not read: the shell
                # ends at once, and sending the rest of it fails. Unreachable only if it is.
                if self._interpreter_found():
                    raise
                answer = None
            self._remove_tmp_path(self._connection._shell.tmpdir)
            if answer is not None and not self._no_interpreter(answer):
                result.update(answer)
                return result
            # Found once per host: the next task goes straight to the shell.
            result['ansible_facts'] = {PYTHON_VARIABLE: False}

        # The path as the module takes it, but "~" the managed host's, not the controller's.
        spec = dict(self.ARGUMENT_SPEC, path=dict(self.ARGUMENT_SPEC['path'], type='str'))
        validation, args = self.validate_argument_spec(argument_spec=spec)
        del validation
        args['path'] = self._remote_expand_user(args['path'])
        result.update(self.shell(args))
        return result

    def _interpreter_found(self):
        """Whether the interpreter the module was sent to is on the host (a failure to connect
        is raised)."""
        interpreter = (self._used_interpreter or '').lstrip('#!').split()
        if not interpreter:
            return True
        res = self._low_level_execute_command(
            'command -v %s >/dev/null 2>&1 || echo missing' % shlex_quote(interpreter[0]))
        return 'missing' not in res.get('stdout', '')

    def _no_interpreter(self, answer):
        """Whether the module never ran because its interpreter is missing."""
        if answer.get('_ansible_parsed', True) is not False or not self._used_interpreter:
            return False
        interpreter = re.escape(self._used_interpreter.lstrip('!#'))
        missing = re.compile('%s: (?:No such file or directory|not found)' % interpreter)
        return bool(missing.search(answer.get('module_stderr', '')) or
                    missing.search(answer.get('module_stdout', '')))

    def run_script(self, args, body):
        """Runs the script's head and body on the host: its steps as {name: (mark, output)}, and
        its standard error."""
        path = args['path']
        program = args['program']
        if '/' in program and program.startswith('~'):
            program = self._remote_expand_user(program)
        script = _SCRIPT_HEAD % dict(path=shell_words(path), program=shlex_quote(program)) + body
        # On standard input, as a module is piped to Python: no terminal over ssh, so standard
        # error stays apart and no line gains a CR. In braces, so that the shell reads it whole
        # before the first step runs and an early exit leaves none of it unsent; no step reads
        # standard input (each has /dev/null).
        res = self._low_level_execute_command('/bin/sh', sudoable=True,
                                              in_data=to_bytes('{\n' + script + '}\n'))
        stdout = res.get('stdout', '')
        steps = {}
        start = 0
        for match in _MARK_LINE.finditer(stdout):
            output = stdout[start:match.start()]
            steps[match.group(1)] = (match.group(2), output)
            start = match.end() + 1
        if 'state' not in steps and 'program' not in steps:
            raise AnsibleActionFail('the shell on the host did not run the script',
                                    result=dict(rc=res.get('rc'), module_stdout=stdout,
                                                module_stderr=res.get('stderr', '')))
        if 'program' in steps:
            raise AnsibleActionFail(no_program_message(program))
        return steps, res.get('stderr', '')

    def shell(self, args):
        raise NotImplementedError


def _fail(result):
    result['failed'] = True
    return result


def _values(steps, name):
    """The values --print or --set --print wrote in the step `name`."""
    mark, output = steps[name]
    if name != 'print':
        changed, output = set_answer(output)
        if changed is None:
            raise AnsibleActionFail('the program said neither changed nor unchanged',
                                    result=dict(stdout=steps[name][1]))
    try:
        return values_from(output)
    except ValueError as error:
        raise AnsibleActionFail('the program wrote no values: {0}'.format(error),
                                result=dict(stdout=output))


class ConfigAction(ShellAction):
    MODULE = 'netaccess.setup.setup_config'
    ARGUMENT_SPEC = CONFIG_ARGUMENT_SPEC

    def shell(self, args):
        path = args['path']
        check = bool(self._task.check_mode)
        diff = bool(self._task.diff)
        assignments, refusals = value_texts(args['values'])
        if refusals:
            return _fail(dict(msg='\n'.join(refusals)))

        body = ''
        if not args['create']:
            body += '[ "$state" = exists ] || exit 0\n'
        if check:
            # A task before this one may make the directory: the dry run answers for a missing
            # file in a directory that exists, its lines naming the file.
            body += ('if [ "$state" = nodir ]; then t=${TMPDIR:-/tmp}/netaccess-setup.$$; '
                     'mkdir -m 700 "$t" || exit 0; mark standin "$t"; fi\n')
        else:
            body += '[ "$state" != nodir ] || exit 0\n'
        if diff or not assignments:
            body += _PRINT
        if assignments:
            arguments = ' '.join(shlex_quote(a) for a in set_arguments(
                assignments, dry_run=check, rewrite=args['rewrite']))
            target = '"${t:+$t/config}${t:-$p}"' if check else '"$p"'
            b = ''
            if args['backup'] and not check:
                dry = ' '.join(shlex_quote(a) for a in set_arguments(
                    assignments, dry_run=True, rewrite=args['rewrite']))
                # A copy only where the file will change, and none left if it did not after all.
                body += ('if [ "$state" = exists ]; then\n'
                         '  case $("$prog" --file="$p" %s </dev/null 2>/dev/null) in changed*)\n'
                         '    b="$p.$$.$(date +%%Y-%%m-%%d@%%H:%%M:%%S~)"\n'
                         '    cp -p "$p" "$b" || { mark backup 1; exit 0; } ;;\n'
                         '  esac\nfi\n') % dry
                b = ('case $status:$out in 0:changed*) [ -z "$b" ] || mark backup "$b" ;; '
                     '*) [ -z "$b" ] || rm -f "$b" ;; esac\n')
            body += ('out=$("$prog" --file=%s %s </dev/null); status=$?\nprintf "%%s\\n" "$out"\n'
                     '[ -z "$t" ] || rmdir "$t"\nmark set "$status"\n%s') % (target, arguments, b)
        steps, stderr = self.run_script(args, body)
        path = steps['path'][0]
        state = steps['state'][0]

        if state != 'exists' and not args['create']:
            return _fail(dict(rc=257, msg=missing_file_message(path)))
        if state == 'nodir' and not check:
            return _fail(dict(msg=missing_directory_message(posixpath.dirname(path) or '.')))
        if 'print' in steps and steps['print'][0] != '0':
            return _fail(failure(int(steps['print'][0]), stderr))
        if 'backup' in steps and steps['backup'][0] == '1':
            return _fail(dict(msg='the copy of {0} for the backup failed'.format(path),
                              stderr_lines=stderr_lines(stderr)))

        result = dict(changed=False)
        before = _values(steps, 'print') if 'print' in steps else None
        if not assignments:
            after = result['values'] = before
        else:
            status = int(steps['set'][0])
            if 'standin' in steps:
                stderr = stderr.replace(steps['standin'][0] + '/config', path)
            if status != 0:
                return _fail(failure(status, stderr))
            after = _values(steps, 'set')
            result['changed'] = set_answer(steps['set'][1])[0]
            result['values'] = after
            if 'backup' in steps:
                result['backup_file'] = steps['backup'][0]
            if args['rewrite']:
                result['rewritten'] = stderr_lines(stderr)
        if diff:
            result['diff'] = dict(before=value_lines(before), after=value_lines(after),
                                  before_header='{0} (values)'.format(path),
                                  after_header='{0} (values)'.format(path))
        return result


class InfoAction(ShellAction):
    MODULE = 'netaccess.setup.setup_info'
    ARGUMENT_SPEC = INFO_ARGUMENT_SPEC

    def shell(self, args):
        body = _PRINT + ('if [ "$state" = exists ]; then\n'
                         '  "$prog" --file="$p" --check </dev/null; mark check $?\nfi\n')
        steps, stderr = self.run_script(args, body)
        exists = steps['state'][0] == 'exists'
        values = None
        findings = []
        if exists:
            if steps['print'][0] != '0':
                return _fail(failure(int(steps['print'][0]), stderr))
            values = _values(steps, 'print')
            status = int(steps['check'][0])
            if status not in (0, 1):
                return _fail(failure(status, stderr))
            findings = stderr_lines(stderr)
        state = info_state(exists, findings)
        return dict(changed=False, exists=exists, state=state, values=values, findings=findings,
                    valid=state == 'valid')
